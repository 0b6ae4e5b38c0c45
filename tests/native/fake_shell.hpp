/*
 * Stands in for the platform shell with plain fields, so tests can set the window's state and read
 * back what was done. Every action goes through `act`, which refuses it once the window is closed
 * and otherwise logs its name in `calls` and applies its effect. Queries read the fields directly.
 */
#pragma once
// A scripted window for testing the window rules without a display.
#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace pnj::testing {

class FakeShell final : public platform::Shell {
public:
    // Names of the actions that succeeded, in order, such as "resize 300x220", "move 10,20" or
    // "alpha 128".
    std::vector<std::string> calls;
    bool window = true;
    bool visible = false;
    bool minimized = false;
    // When set, `is_visible` returns an error instead of the visibility flag.
    bool fail_visibility_query = false;
    platform::Point position{100, 100};
    platform::Size size{300, 220};
    std::vector<platform::WorkArea> areas{{0, 0, 1920, 1040}};
    // Sizes the "system" grants, in order, instead of the requested one.
    std::vector<platform::Size> granted_sizes;
    std::uint8_t alpha = 255;

    void run() override {}
    void quit() override {}
    // Work runs at once on the caller's thread, so posted work is finished before `post` returns.
    void post(std::function<void()> work) override { work(); }
    bool has_window() const override { return window; }
    std::expected<void, std::string> show() override { return act("show", [&] { visible = true; }); }
    std::expected<void, std::string> hide() override { return act("hide", [&] { visible = false; }); }
    std::expected<void, std::string> minimize() override { return act("minimize", [&] { minimized = true; }); }
    std::expected<void, std::string> unminimize() override { return act("unminimize", [&] { minimized = false; }); }
    std::expected<void, std::string> set_always_on_top(bool) override { return act("on_top", [] {}); }
    std::expected<void, std::string> focus() override { return act("focus", [] {}); }
    // Clearing `window` makes every later action fail with "main window is closed".
    std::expected<void, std::string> close() override { return act("close", [&] { window = false; }); }
    std::expected<bool, std::string> is_visible() const override {
        if (fail_visibility_query) return std::unexpected(std::string("no answer"));
        return visible;
    }
    std::expected<bool, std::string> is_minimized() const override { return minimized; }
    std::expected<platform::Point, std::string> outer_position() const override { return position; }
    std::expected<platform::Size, std::string> content_size() const override { return size; }
    std::expected<void, std::string> set_content_size(platform::Size wanted) override {
        return act("resize " + std::to_string(wanted.width) + "x" + std::to_string(wanted.height), [&] {
            // Granted sizes are used front first, one per resize. Once they run out, the requested
            // size is granted.
            if (granted_sizes.empty()) {
                size = wanted;
            } else {
                size = granted_sizes.front();
                granted_sizes.erase(granted_sizes.begin());
            }
        });
    }
    std::expected<void, std::string> move_to(platform::Point corner) override {
        return act("move " + std::to_string(corner.x) + "," + std::to_string(corner.y), [&] { position = corner; });
    }
    std::expected<void, std::string> center() override { return act("center", [] {}); }
    std::expected<std::vector<platform::WorkArea>, std::string> work_areas() const override { return areas; }
    std::expected<void, std::string> set_opacity_alpha(std::uint8_t value) override {
        return act("alpha " + std::to_string(value), [&] { alpha = value; });
    }
    void emit(std::string_view, std::string) override {}

private:
    template <typename F>
    std::expected<void, std::string> act(std::string name, F effect) {
        // A refused action is neither logged nor applied.
        if (!window) return std::unexpected(std::string("main window is closed"));
        calls.push_back(std::move(name));
        effect();
        return {};
    }
};

}  // namespace pnj::testing
