#include "lib/app.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <pnj/build_config.hpp>

#include "lib/commands.hpp"
#include "base/embedded_assets.hpp"
#include "lib/page_policy.hpp"
#include "base/storage.hpp"
#include "base/update_ready.hpp"
#include "net/blocking_pool.hpp"
#include "overlay/window_control.hpp"
#include "platform/services.hpp"
#include "platform/shell.hpp"
#include "portraits/portrait_service.hpp"
#include "updates/restart.hpp"
#include "updates/update_task.hpp"

namespace pnj {
namespace {

constexpr int hand_over_timeout_ms = 10'000;

// Development builds let tests point the outside services at a private simulator; release
// builds are configured without this and use only their build settings.
std::string endpoint([[maybe_unused]] const char* variable, std::string built) {
#if PNJ_ALLOW_ENDPOINT_OVERRIDES
    if (const char* value = std::getenv(variable); value && *value) return value;
#endif
    return built;
}

// The game-data API's base URL: the build's or, in development builds, a valid override. Its
// origin goes into the page's security policy and the URL into the page, so a value that is
// not one clean base URL is refused and the build's used.
std::string api_base_url() {
    std::string built(build_config::api_base_url);
#if PNJ_ALLOW_ENDPOINT_OVERRIDES
    const char* value = std::getenv("PNJ_API_BASE_URL");
    if (!value || !*value) return built;
    auto checked = checked_api_base_url(value);
    if (checked) return std::move(*checked);
    std::cerr << build_config::product_name << ": PNJ_API_BASE_URL is ignored because " << checked.error()
              << "; the build's " << built << " is used" << std::endl;
#endif
    return built;
}

// Development builds let benchmarks time the page from inside with a script of their own;
// release builds are configured without this and run only the page they carry.
std::expected<std::string, std::string> page_probe_script() {
#if PNJ_ALLOW_PAGE_PROBE
    const char* file = std::getenv("PNJ_WEBVIEW_PROBE");
    if (!file || !*file) return std::string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) return std::unexpected(std::string("cannot read the page probe ") + file);
    return text.str();
#else
    return std::string();
#endif
}

int fatal(const std::string& error) {
    std::cerr << "error while running " << build_config::product_name << ": " << error << std::endl;
    return 1;
}

std::string working_folder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

std::expected<SchemeResponse, int> serve_page_asset(std::string_view path) {
    auto asset = assets::find(assets::page_assets(), path);
    if (!asset) return std::unexpected(404);
    return SchemeResponse{200, asset->content_type, {{"Cache-Control", "no-cache"}}, std::move(asset->body)};
}

platform::WindowConfig main_window_config() {
    return platform::WindowConfig{std::string(build_config::product_name), 300, 220, 200, 150, 0x26283A};
}

// The folder of earlier versions' portraits, replaced by "portraits-256".
void delete_legacy_portraits(const std::optional<std::filesystem::path>& cache, net::BlockingPool& workers) {
    if (!cache) return;
    workers.post([legacy = *cache / "portraits"] {
        std::error_code ignored;
        std::filesystem::remove_all(legacy, ignored);
    });
}

// What outlives the loop: the window pointer is read and cleared on the main thread only.
struct SharedState {
    overlay::OverlayState overlay;
    UpdateState update;
    platform::Shell* window = nullptr;
};

}  // namespace

int run(const std::vector<std::string>& args) {
    const auto executable = updates::current_executable_path();

    auto instance = platform::SingleInstance::acquire(std::string(build_config::app_identifier), args, working_folder(),
                                                      hand_over_timeout_ms);
    if (instance && instance->first == platform::SingleInstance::Outcome::handed_over) return 0;

    // Shared with the detached update task, which may announce at any moment, even during exit.
    auto state = std::make_shared<SharedState>();
    // Worker commands and file jobs; joined before the shell goes so no job outlives it.
    auto workers = std::make_unique<net::BlockingPool>(2);
    std::atomic<bool> restart_requested = false;
    std::unique_ptr<CommandServices> services;

    const auto cache_folder = storage::cache_folder();
    const auto cache = cache_folder ? std::optional(*cache_folder) : std::nullopt;
    auto portrait_config = portraits::default_portrait_config(cache);
    const auto game_data_api = api_base_url();
    portrait_config.api_base_url = game_data_api;
    portrait_config.look_renderer_base = endpoint("PNJ_LOOK_RENDERER_BASE", portrait_config.look_renderer_base);
    portrait_config.portrait_cache_base = endpoint("PNJ_PORTRAIT_CACHE_BASE", portrait_config.portrait_cache_base);
    portraits::PortraitService portraits(std::move(portrait_config));

    platform::ShellConfig config;
    config.window = main_window_config();
    config.content_security_policy = content_security_policy(game_data_api);
    config.page_endpoints_json = page_endpoints_json(game_data_api);
    config.assets = serve_page_asset;
    config.on_command = [&services](platform::CommandCall call) {
        const std::string name = call.command;
        auto reject = call.reject;
        if (!services || !dispatch(std::move(call), *services)) reject("command " + name + " not found");
    };
    config.on_window_event = [state](platform::WindowEvent event) {
        if (state->window) overlay::handle_window_event(*state->window, state->overlay, event);
    };
    auto probe = page_probe_script();
    if (!probe) return fatal(probe.error());
    config.probe_script = std::move(*probe);
    config.page_routes.emplace_back(std::string(stored_catalog_path), [&workers](std::string, std::function<void(SchemeResponse)> respond) {
        // No heap release after it: the file's text is one large block the allocator hands back by
        // itself, and trimming every arena here would hold up the start for about 0.3 MiB.
        workers->post([respond = std::move(respond)] { respond(stored_catalog_response()); });
    });
    config.schemes.emplace_back("portrait", [&portraits](std::string path, std::function<void(SchemeResponse)> respond) {
        portraits.handle(std::move(path), std::move(respond));
    });

    auto shell = platform::Shell::create(std::move(config));
    if (!shell) return fatal(shell.error());
    platform::Shell& window = **shell;
    state->window = &window;

    auto clipboard = platform::Clipboard::open();
    services = std::make_unique<CommandServices>(CommandServices{
        window,
        clipboard ? std::expected<platform::Clipboard*, std::string>(clipboard->get())
                  : std::expected<platform::Clipboard*, std::string>(std::unexpected(clipboard.error())),
        state->overlay,
        state->update,
        *workers,
        [&] {
            // Called on a worker: the geometry is written, then the loop ends the normal way.
            overlay::save_window_bounds(state->overlay);
            restart_requested = true;
            window.post([&window] { window.quit(); });
        },
    });

    if (instance && instance->second) {
        instance->second->listen([&window](std::vector<std::string>, std::string) { overlay::reveal_window(window); });
    }
    auto shortcut = platform::GlobalShortcut::register_ctrl_alt('p', [&window] { overlay::toggle_overlay(window); });
    if (!shortcut) std::cerr << build_config::product_name << ": " << shortcut.error() << std::endl;

    // Start-up: restore and show the window, then the background work nobody waits for.
    auto saved_bounds = overlay::read_saved_bounds();
    if (saved_bounds.set_aside) services->set_aside_at_start.push_back(*saved_bounds.set_aside);
    if (auto restored = overlay::restore_window(window, saved_bounds.bounds); !restored) return fatal(restored.error());
    auto update_config = updates::default_update_config(executable, cache);
    update_config.feed_url = endpoint("PNJ_UPDATE_FEED_URL", update_config.feed_url);
    updates::start_update_task(std::move(update_config),
                               [state](UpdateReady update) {
                                   state->update.set(update);
                                   platform::post_to_main_thread([state, update] {
                                       if (state->window) state->window->emit("update-ready", to_json_value(update).dump());
                                   });
                               });
    delete_legacy_portraits(cache, *workers);

    window.run();

    state->window = nullptr;
    services.reset();
    workers.reset();
    shortcut = std::unexpected(std::string());
    clipboard = std::unexpected(std::string());
    shell->reset();
    instance = std::unexpected(std::string());  // releases the single-instance lock before any restart

    if (restart_requested) {
        const std::vector<std::string> arguments(args.begin() + (args.empty() ? 0 : 1), args.end());
        if (auto restarted = updates::restart_into(executable, arguments); !restarted) return fatal(restarted.error());
    }
    return 0;
}

}  // namespace pnj
