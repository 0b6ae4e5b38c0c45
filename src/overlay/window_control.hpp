#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "overlay/bounds.hpp"
#include "platform/shell.hpp"

namespace pnj::overlay {

inline constexpr std::string_view main_window_closed = "main window is closed";

std::expected<void, std::string> set_opacity(platform::Shell& shell, double opacity);
std::expected<void, std::string> minimize(platform::Shell& shell);
// Closes as the system's close request would: the close events save the geometry.
std::expected<void, std::string> close(platform::Shell& shell);

// Records the geometry on moves and resizes (never while minimised) and writes it on close.
void handle_window_event(platform::Shell& shell, OverlayState& state, platform::WindowEvent event);

// Writes the last recorded geometry to "window.json"; silent on every failure.
void save_window_bounds(const OverlayState& state);

// "window.json" holds four numbers; a file this large was not written by the overlay.
inline constexpr std::uintmax_t max_window_file_bytes = 64 * 1024;

// The geometry "window.json" holds, if any. A file there that cannot be read as geometry is set
// aside beside it, as "window.damaged-<stamp>.json", and its copy named.
struct SavedBounds {
    std::optional<Bounds> bounds;
    std::optional<std::filesystem::path> set_aside;
};
SavedBounds read_saved_bounds();

// Puts the window back at the saved geometry (or keeps the system's place without one, or when it
// holds a size the window cannot take), then sets it on top and shows it. Fails with the failed
// window operation's text.
std::expected<void, std::string> restore_window(platform::Shell& shell, std::optional<Bounds> saved);

// Shows, unminimises, sets on top and focuses, ignoring each step's failure.
void reveal_window(platform::Shell& shell);

// Ctrl+Alt+P: hides a visible, normal overlay; brings back a hidden or minimised one.
void toggle_overlay(platform::Shell& shell);

}  // namespace pnj::overlay
