#pragma once
// System services the shell uses besides its window: folders, clipboard, URL opener,
// display language, global shortcut and the single-instance lock.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pnj::platform {

// The per-user roaming configuration root and local cache root, before the app's identifier is joined.
std::expected<std::filesystem::path, std::string> user_config_root();
std::expected<std::filesystem::path, std::string> user_cache_root();

// The user's preferred display language as a language tag, when the system gives one.
std::optional<std::string> preferred_display_language();

std::expected<void, std::string> open_url(const std::string& url);

// Clipboard of the running shell (main thread only). Text set here is offered to the
// desktop's clipboard manager so it can outlive the process.
class Clipboard {
public:
    static std::expected<std::unique_ptr<Clipboard>, std::string> open();
    virtual ~Clipboard() = default;
    virtual std::expected<void, std::string> set_text(const std::string& text) = 0;
};

// A system-wide key combination. The callback runs on the main thread, once per press:
// releases and key repeat never call it.
class GlobalShortcut {
public:
    static std::expected<std::unique_ptr<GlobalShortcut>, std::string> register_ctrl_alt(char key, std::function<void()> on_press);
    virtual ~GlobalShortcut() = default;
};

// The per-user single-instance lock, named after the application identifier.
class SingleInstance {
public:
    enum class Outcome { primary, handed_over };
    // Takes the lock and at once listens for later launches, or hands `args` and `cwd` to the
    // running instance (waiting at most `timeout_ms`). A lock held by an instance that cannot
    // be reached yields primary.
    static std::expected<std::pair<Outcome, std::unique_ptr<SingleInstance>>, std::string> acquire(
        const std::string& identifier, const std::vector<std::string>& args, const std::string& cwd, int timeout_ms);
    virtual ~SingleInstance() = default;
    // Answers later launches on the main loop from now on, those made since acquire() first.
    virtual void listen(std::function<void(std::vector<std::string> args, std::string cwd)> on_second_launch) = 0;
};

}  // namespace pnj::platform
