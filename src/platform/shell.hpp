#pragma once
// The desktop shell behind one small interface: one window with a web view, the command
// bridge, custom URI schemes and the main loop. One implementation per system
// (platform/linux today); portable code never includes a toolkit header.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/scheme_response.hpp"

namespace pnj::platform {

struct WindowConfig {
    std::string title;
    int width = 300;
    int height = 220;
    int min_width = 200;
    int min_height = 150;
    std::uint32_t background_rgb = 0x26283A;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A monitor's work area (screen minus panels), physical pixels.
struct WorkArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

enum class WindowEvent { moved, resized, close_requested, destroyed };

// One call from the page: the command name and its JSON arguments as text. Exactly one of
// resolve (a JSON text) or reject (a message) must be called, once, on the main thread.
struct CommandCall {
    std::string command;
    std::string args_json;
    std::function<void(std::string json)> resolve;
    std::function<void(std::string message)> reject;
};

using SchemeHandler = std::function<void(std::string path, std::function<void(SchemeResponse)> respond)>;

struct ShellConfig {
    WindowConfig window;
    std::string content_security_policy;
    // The page's endpoints as one JSON object, escaped to stand inside a script; the bridge
    // hands it to the page, frozen, as its `endpoints`.
    std::string page_endpoints_json = "{}";
    // Serves the page's assets: given a path such as "/index.html".
    std::function<std::expected<SchemeResponse, int>(std::string_view path)> assets;
    std::function<void(CommandCall)> on_command;
    std::function<void(WindowEvent)> on_window_event;
    // Further asynchronous schemes; answers may come from any thread.
    std::vector<std::pair<std::string, SchemeHandler>> schemes;
    // Paths of the page's own scheme answered asynchronously (from any thread) instead of from
    // the assets, such as the stored documents the page reads at start.
    std::vector<std::pair<std::string, SchemeHandler>> page_routes;
    // Development builds only: a script run in the page's top frame before the command bridge
    // and any page script (benchmarks use it to time the page from inside). Empty: none.
    std::string probe_script;
};

// Queues work on the main loop; callable from any thread, whether or not a shell exists.
void post_to_main_thread(std::function<void()> work);

// The program's arguments as UTF-8, given what main received (Windows reads its wide command line).
std::vector<std::string> program_arguments(int argc, char** argv);

class Shell {
public:
    // Builds the window hidden. Main thread only.
    static std::expected<std::unique_ptr<Shell>, std::string> create(ShellConfig config);
    virtual ~Shell() = default;

    // Runs the main loop until the window is gone or quit() is called. The signals a session ends
    // with (TERM, INT, HUP) close the window as the system's close request does, once the page has
    // been asked to close and has answered (or a short wait is over; a second signal does not
    // wait). Losing the display reports `destroyed` before the process ends.
    virtual void run() = 0;
    virtual void quit() = 0;
    // Queues work on the main loop; callable from any thread.
    virtual void post(std::function<void()> work) = 0;

    virtual bool has_window() const = 0;
    virtual std::expected<void, std::string> show() = 0;
    virtual std::expected<void, std::string> hide() = 0;
    virtual std::expected<void, std::string> minimize() = 0;
    virtual std::expected<void, std::string> unminimize() = 0;
    virtual std::expected<void, std::string> set_always_on_top(bool on_top) = 0;
    virtual std::expected<void, std::string> focus() = 0;
    virtual std::expected<void, std::string> close() = 0;
    virtual std::expected<bool, std::string> is_visible() const = 0;
    virtual std::expected<bool, std::string> is_minimized() const = 0;
    virtual std::expected<Point, std::string> outer_position() const = 0;
    virtual std::expected<Size, std::string> content_size() const = 0;
    virtual std::expected<void, std::string> set_content_size(Size size) = 0;
    virtual std::expected<void, std::string> move_to(Point corner) = 0;
    virtual std::expected<void, std::string> center() = 0;
    virtual std::expected<std::vector<WorkArea>, std::string> work_areas() const = 0;
    virtual std::expected<void, std::string> set_opacity_alpha(std::uint8_t alpha) = 0;

    // Delivers an event to every listener of the page.
    virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace pnj::platform
