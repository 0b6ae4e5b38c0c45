/*
 * Runs one update pass: clean up leftovers, check the feed, download and verify the replacement,
 * install it, then announce the result. Every outside effect comes through `UpdateTaskEffects`, so
 * tests can replace the network, files and uninstall entry. `start_update_task` runs the pass on a
 * detached thread. `default_update_config` and `current_platform_key` fill the configuration from
 * the build and the host.
 */
#include "updates/update_task.hpp"

#include <thread>
#include <utility>

#include <pnj/build_config.hpp>

#include "net/http_client.hpp"
#include "updates/http_fetch.hpp"

namespace pnj::updates {

namespace fs = std::filesystem;

namespace {

// Each cleanup step runs only when its input is known, so an unresolved executable, an unparseable
// version, a missing temp folder or no cache folder each just skips that step.
void clean_up(const UpdateTaskConfig& config, const UpdateTaskEffects& effects) {
    if (!config.executable.empty()) {
        remove_previous_executables(config.executable, effects.files, effects.sleep);
    }
    // The running version is passed on so that the stale-folder cleanup can compare folders
    // against it.
    if (const auto running = parse_semantic_version(config.current_version); running && !config.temp_folder.empty()) {
        remove_stale_updater_folders(config.temp_folder, config.product_name, *running, current_user_id());
    }
    if (config.cache_folder) {
        remove_legacy_update_files(*config.cache_folder);
    }
}

UpdateClientSettings client_settings(const UpdateTaskConfig& config) {
    return UpdateClientSettings{config.feed_url, config.public_key, config.user_agent, config.current_version,
                                config.platform_key};
}

}  // namespace

UpdateOutcome run_update_task(const UpdateTaskConfig& config, const UpdateTaskEffects& effects,
                              const std::function<void(UpdateReady)>& announce) {
    clean_up(config, effects);

    const auto settings = client_settings(config);
    const auto update = check_for_update(settings, effects.fetch);
    // A failed check and "nothing newer" both end as no_update, with no announcement.
    if (!update || !*update) {
        return UpdateOutcome::no_update;
    }
    const auto& version = (*update)->version;

    // A newer version with no executable for this platform is still announced, marked as not
    // installed.
    const auto executable_source = replacement_executable((*update)->manifest, config.platform_key);
    if (!executable_source) {
        announce(UpdateReady{version, false});
        return UpdateOutcome::not_installable;
    }
    // The download is verified before the empty-executable check, so an unknown executable
    // location still gets announced only for a verified release.
    const auto bytes = download_verified(settings, *executable_source, version, effects.fetch);
    if (!bytes) {
        return UpdateOutcome::download_rejected;
    }
    if (config.executable.empty()) {
        announce(UpdateReady{version, false});
        return UpdateOutcome::not_installable;
    }
    std::expected<void, std::string> installed;
    // Any exception from the install becomes install_crashed, and nothing is announced.
    try {
        installed = install_replacement(config.executable, byte_span(*bytes), version, config.product_name, effects.files,
                                        effects.open_entry);
    } catch (...) {
        return UpdateOutcome::install_crashed;
    }
    // The announcement comes after the install attempt and carries whether it succeeded.
    announce(UpdateReady{version, installed.has_value()});
    return installed ? UpdateOutcome::installed : UpdateOutcome::install_failed;
}

// `sleep` keeps the struct's default of a real thread sleep.
UpdateTaskEffects system_update_effects() {
    return UpdateTaskEffects{
        .fetch = shared_http_fetch(),
        .files = system_file_operations(),
        .open_entry = open_uninstall_entry,
    };
}

void start_update_task(UpdateTaskConfig config, UpdateTaskEffects effects, std::function<void(UpdateReady)> announce) {
    // Everything is moved into the lambda, so the detached thread owns its own copies and outlives
    // the caller safely.
    std::thread([config = std::move(config), effects = std::move(effects), announce = std::move(announce)] {
        // Background work is silent: a failure of any kind only means no announcement.
        try {
            run_update_task(config, effects, announce);
        } catch (...) {
        }
    }).detach();
}

void start_update_task(UpdateTaskConfig config, std::function<void(UpdateReady)> announce) {
    start_update_task(std::move(config), system_update_effects(), std::move(announce));
}

UpdateTaskConfig default_update_config(fs::path executable, std::optional<fs::path> cache_folder) {
    // The error_code overload does not throw. On failure `temp_folder` stays empty, which makes
    // cleanup skip the stale-folder step.
    std::error_code error;
    auto temp_folder = fs::temp_directory_path(error);
    return UpdateTaskConfig{
        .feed_url = std::string(build_config::update_feed_endpoint),
        .public_key = std::string(build_config::updater_public_key),
        .user_agent = net::default_client_options().user_agent,
        .current_version = std::string(build_config::version),
        .platform_key = current_platform_key(),
        .executable = std::move(executable),
        .cache_folder = std::move(cache_folder),
        .temp_folder = error ? fs::path() : std::move(temp_folder),
        .product_name = std::string(build_config::product_name),
    };
}

// The architecture is fixed at compile time from the compiler's macros. A 64-bit ARM build for
// Windows gives "windows-aarch64".
std::string current_platform_key() {
#if defined(__x86_64__) || defined(_M_X64)
    constexpr const char* architecture = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    constexpr const char* architecture = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    constexpr const char* architecture = "x86";
#elif defined(__arm__) || defined(_M_ARM)
    constexpr const char* architecture = "arm";
#elif defined(__riscv) && __riscv_xlen == 64
    constexpr const char* architecture = "riscv64";
#else
    constexpr const char* architecture = "unknown";
#endif
#if defined(_WIN32)
    return std::string("windows-") + architecture;
#else
    return std::string("linux-") + architecture;
#endif
}

}  // namespace pnj::updates
