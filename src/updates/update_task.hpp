#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <pnj/build_config.hpp>

#include "base/update_ready.hpp"
#include "updates/cleanup.hpp"
#include "updates/install_replacement.hpp"
#include "updates/update_client.hpp"

namespace pnj::updates {

struct UpdateTaskConfig {
    std::string feed_url;
    std::string public_key;  // base64 text of the maker's minisign public key file
    std::string user_agent;
    std::string current_version;
    std::string platform_key;               // "linux-x86_64" on 64-bit x86 Linux
    std::filesystem::path executable;       // E, resolved at start; empty when it could not be
    std::optional<std::filesystem::path> cache_folder;
    std::filesystem::path temp_folder;
    std::string product_name{build_config::product_name};  // updater download folders' prefix; uninstall entry name
};

// The build's feed, key, version and user agent, this system's platform key and temporary folder.
UpdateTaskConfig default_update_config(std::filesystem::path executable, std::optional<std::filesystem::path> cache_folder);

// Runs once per launch on a background thread, detached and silent on every
// failure; calls announce (from that thread) at most once, after the update is fully handled.
void start_update_task(UpdateTaskConfig config, std::function<void(UpdateReady)> announce);

// Linux: /proc/self/exe resolved at call time, so call it at start (after a swap
// it names E.old). Empty when it cannot be determined.
std::filesystem::path current_executable_path();

// "windows-" or "linux-" followed by the processor architecture.
std::string current_platform_key();

// How one run ended, for tests and diagnostics; the user only ever sees an announcement.
enum class UpdateOutcome {
    no_update,          // nothing newer, or the check failed
    not_installable,    // announced with installed false
    download_rejected,  // download or signature failure: nothing announced, retried next launch
    installed,          // announced with installed true
    install_failed,     // announced with installed false
    install_crashed,    // the install job itself died: nothing announced
};

struct UpdateTaskEffects {
    Fetch fetch;
    FileOperations files = system_file_operations();
    Sleep sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    UninstallEntryOpener open_entry = open_uninstall_entry;
};

UpdateTaskEffects system_update_effects();

// The whole task, synchronously, on the calling thread.
UpdateOutcome run_update_task(const UpdateTaskConfig& config, const UpdateTaskEffects& effects,
                              const std::function<void(UpdateReady)>& announce);

void start_update_task(UpdateTaskConfig config, UpdateTaskEffects effects, std::function<void(UpdateReady)> announce);

}  // namespace pnj::updates
