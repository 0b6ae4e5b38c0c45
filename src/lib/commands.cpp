#include "lib/commands.hpp"

#include <pnj/build_config.hpp>

#include "base/heap_release.hpp"
#include "catalog/catalog_file.hpp"
#include "catalog/first_frame_file.hpp"
#include "lib/command_args.hpp"
#include "overlay/window_control.hpp"
#include "settings/settings_file.hpp"

namespace pnj {
namespace {

using Outcome = std::expected<std::string, std::string>;  // a JSON text, or an error message

constexpr std::string_view json_null = "null";

Outcome done(std::expected<void, std::string> result) {
    if (!result) return std::unexpected(result.error());
    return std::string(json_null);
}

void answer(platform::CommandCall& call, Outcome outcome) {
    if (outcome) call.resolve(std::move(*outcome));
    else call.reject(std::move(outcome.error()));
}

// Whether a worker command hands back the heap its job went through: the catalog's commands go
// through megabytes of buffers (a save parses the whole document).
enum class Afterwards { keep_heap, release_heap };

// Worker commands run on the pool; the answer goes back through the main loop.
void on_worker(platform::CommandCall call, CommandServices& services, std::function<Outcome()> work,
               Afterwards afterwards = Afterwards::keep_heap) {
    platform::Shell* shell = &services.shell;
    services.workers.post([call = std::move(call), shell, work = std::move(work), afterwards]() mutable {
        auto outcome = work();
        work = nullptr;  // what it holds (a save's request text) goes before the release
        if (afterwards == Afterwards::release_heap) release_free_heap();
        shell->post([call = std::move(call), outcome = std::move(outcome)]() mutable { answer(call, std::move(outcome)); });
    });
}

std::expected<ordered_json, std::string> named_arg(const platform::CommandCall& call, std::string_view name, ArgType type) {
    auto args = parse_args(call.command, call.args_json);
    if (!args) return std::unexpected(args.error());
    return take_arg(std::move(*args), call.command, name, type);
}

Outcome with_document(const platform::CommandCall& call, std::string_view name,
                      const std::function<std::expected<void, std::string>(const ordered_json&)>& save) {
    auto document = named_arg(call, name, ArgType::any);
    if (!document) return std::unexpected(document.error());
    return done(save(*document));
}

Outcome load_document(std::expected<std::optional<std::string>, std::string> text) {
    if (!text) return std::unexpected(text.error());
    return text->value_or(std::string(json_null));
}

Outcome load_settings(const std::vector<std::filesystem::path>& set_aside_at_start) {
    auto loaded = settings::load_settings_text();
    if (!loaded) return std::unexpected(loaded.error());
    auto set_aside = set_aside_at_start;
    if (loaded->set_aside) set_aside.push_back(*loaded->set_aside);
    // Without settings, no first frame can be checked against them.
    return settings::load_answer(loaded->text, set_aside, loaded->text ? catalog::load_first_frame_text() : std::nullopt);
}

// save_settings: the settings, and the launcher's first frame made for them when the page sends
// one. The settings are what matters: a first frame that cannot be stored is removed instead, so
// the next start reads the whole catalog rather than a stale first frame.
Outcome save_settings(const platform::CommandCall& call) {
    auto args = parse_args(call.command, call.args_json);
    if (!args) return std::unexpected(args.error());
    std::optional<ordered_json> first_frame;
    if (auto found = args->find("first_frame"); found != args->end()) first_frame = std::move(*found);
    auto settings = take_arg(std::move(*args), call.command, "settings", ArgType::any);
    if (!settings) return std::unexpected(settings.error());
    if (auto saved = settings::save_settings(*settings); !saved) return std::unexpected(saved.error());
    if (first_frame && !catalog::save_first_frame(*first_frame)) catalog::forget_first_frame();
    return std::string(json_null);
}

}  // namespace

SchemeResponse stored_catalog_response() {
    auto document = load_document(catalog::load_catalog_text());
    if (!document) return SchemeResponse{500, "text/plain; charset=utf-8", {{"Cache-Control", "no-store"}}, document.error()};
    return SchemeResponse{200, "application/json", {{"Cache-Control", "no-store"}}, std::move(*document)};
}

bool dispatch(platform::CommandCall call, CommandServices& services) {
    const std::string_view name = call.command;
    auto& shell = services.shell;

    if (name == "load_settings") {
        answer(call, load_settings(services.set_aside_at_start));
    } else if (name == "save_settings") {
        if (auto within = argument_within(call.command, call.args_json, "settings",
                                          settings::max_stored_bytes + catalog::max_first_frame_bytes);
            !within)
            return answer(call, std::unexpected(within.error())), true;
        answer(call, save_settings(call));
    } else if (name == "load_catalog") {
        on_worker(std::move(call), services, [] { return load_document(catalog::load_catalog_text()); },
                  Afterwards::release_heap);
    } else if (name == "save_catalog") {
        // Checked on the worker too: the catalog is several megabytes. The page's own arguments
        // are stored as they came once checked; any others are parsed, to say what is wrong.
        if (auto within = argument_within(call.command, call.args_json, "catalog", catalog::max_stored_bytes); !within)
            return answer(call, std::unexpected(within.error())), true;
        platform::CommandCall request{call.command, std::move(call.args_json), {}, {}};
        on_worker(std::move(call), services, [request = std::move(request)]() -> Outcome {
            // The first frame was made from the catalog being replaced.
            catalog::forget_first_frame();
            if (auto text = sole_argument_text(request.args_json, "catalog")) return done(catalog::save_catalog_text(*text));
            return with_document(request, "catalog", catalog::save_catalog);
        }, Afterwards::release_heap);
    } else if (name == "copy_text") {
        auto text = named_arg(call, "text", ArgType::string);
        if (!text) return answer(call, std::unexpected(text.error())), true;
        if (!services.clipboard) return answer(call, std::unexpected(services.clipboard.error())), true;
        answer(call, done((*services.clipboard)->set_text(text->get<std::string>())));
    } else if (name == "set_opacity") {
        auto opacity = named_arg(call, "opacity", ArgType::number);
        if (!opacity) return answer(call, std::unexpected(opacity.error())), true;
        answer(call, done(overlay::set_opacity(shell, opacity->get<double>())));
    } else if (name == "minimize_window") {
        answer(call, done(overlay::minimize(shell)));
    } else if (name == "close_window") {
        answer(call, done(overlay::close(shell)));
    } else if (name == "pending_update") {
        const auto update = services.update_state.get();
        answer(call, update ? to_json_value(*update).dump() : std::string(json_null));
    } else if (name == "restart_to_update") {
        auto* state = &services.update_state;
        auto restart = services.restart_into_update;
        on_worker(std::move(call), services, [state, restart]() -> Outcome {
            const auto update = state->get();
            if (!update || !update->installed) return std::unexpected(std::string(no_installed_update));
            restart();
            return std::string(json_null);
        });
    } else if (name == "open_download_page") {
        answer(call, done(platform::open_url(std::string(build_config::download_page_url))));
    } else if (name == "system_locale") {
        const auto tag = platform::preferred_display_language();
        answer(call, tag ? ordered_json(*tag).dump() : std::string(json_null));
    } else {
        return false;
    }
    return true;
}

}  // namespace pnj
