/*
 * Window operations for the overlay on a platform::Shell, and the keeping of its geometry across
 * runs. Window events record the current normal geometry into an OverlayState and write it to
 * "window.json" in the config folder on close. At start, read_saved_bounds loads that file and
 * sets aside one that does not parse, and restore_window applies the result before showing the
 * window. The other calls act on the window only while one exists.
 */
#include "overlay/window_control.hpp"

#include <ctime>
#include <iostream>

#include <pnj/build_config.hpp>

#include "base/storage.hpp"
#include "overlay/window_rules.hpp"

namespace pnj::overlay {
namespace {

std::expected<void, std::string> require_window(const platform::Shell& shell) {
    if (!shell.has_window()) return std::unexpected(std::string(main_window_closed));
    return {};
}

// Asks for the size, reads it back, and asks once more when the system gave another one.
std::expected<void, std::string> apply_size(platform::Shell& shell, platform::Size wanted) {
    // At most two tries; a size still off after the second try, or one that cannot be read back,
    // is not an error. If 800 × 600 is answered with 800 × 580, the size is asked once more and
    // whatever results is kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto set = shell.set_content_size(wanted); !set) return set;
        auto got = shell.content_size();
        if (got && got->width == wanted.width && got->height == wanted.height) break;
    }
    return {};
}

}  // namespace

std::expected<void, std::string> set_opacity(platform::Shell& shell, double opacity) {
    if (auto present = require_window(shell); !present) return present;
    // opacity_to_alpha clamps and scales, so 0.5 becomes alpha 128.
    return shell.set_opacity_alpha(opacity_to_alpha(opacity));
}

std::expected<void, std::string> minimize(platform::Shell& shell) {
    if (auto present = require_window(shell); !present) return present;
    return shell.minimize();
}

std::expected<void, std::string> close(platform::Shell& shell) {
    if (auto present = require_window(shell); !present) return present;
    return shell.close();
}

void handle_window_event(platform::Shell& shell, OverlayState& state, platform::WindowEvent event) {
    switch (event) {
        case platform::WindowEvent::moved:
        case platform::WindowEvent::resized: {
            auto minimized = shell.is_minimized();
            // A minimised state that cannot be read is skipped like a minimised window, so only
            // geometry from a normal window is recorded.
            if (!minimized || *minimized) return;
            auto corner = shell.outer_position();
            auto size = shell.content_size();
            if (!corner || !size) return;
            state.record(Bounds{corner->x, corner->y, size->width, size->height});
            return;
        }
        case platform::WindowEvent::close_requested:
        case platform::WindowEvent::destroyed:
            // Both close events write the last recorded geometry; when both arrive, the same value
            // is written twice.
            save_window_bounds(state);
            return;
    }
}

void save_window_bounds(const OverlayState& state) {
    const auto bounds = state.last();
    // With nothing recorded, the file is left as it was; a failed write is dropped.
    if (!bounds) return;
    const auto folder = storage::config_folder();
    if (!folder) return;
    (void)storage::write_json_atomic(*folder / "window.json", serialize_bounds(*bounds));
}

SavedBounds read_saved_bounds() {
    const auto folder = storage::config_folder();
    if (!folder) return {};
    const auto file = *folder / "window.json";
    auto stored = storage::read_stored_json(file, max_window_file_bytes);
    // A read that succeeds with nothing stored is no damage: no geometry and nothing set aside.
    if (stored && !*stored) return {};
    // The reason is fixed before parsing: the read's error text, or a fixed phrase for readable
    // text that parse_bounds then rejects.
    std::string why = stored ? "does not hold a window geometry" : stored.error();
    if (stored) {
        if (auto bounds = parse_bounds(**stored)) return {bounds, std::nullopt};
    }
    // The damaged file is set aside with the current time as its stamp; if that fails, it stays in
    // place and the overlay starts without geometry.
    auto copy = storage::set_aside_damaged(file, std::time(nullptr));
    if (!copy) {
        std::cerr << build_config::product_name << ": " << file.string() << " " << why
                  << " and could not be set aside: " << copy.error() << std::endl;
        return {};
    }
    std::cerr << build_config::product_name << ": " << file.string() << " " << why << "; kept as " << copy->string()
              << std::endl;
    return {std::nullopt, std::move(*copy)};
}

std::expected<void, std::string> restore_window(platform::Shell& shell, std::optional<Bounds> saved) {
    if (!shell.has_window()) return {};
    // A size the window cannot take is no damage to keep: the window just keeps its own.
    if (saved && !size_fits_window(*saved)) saved.reset();
    if (saved) {
        auto areas = shell.work_areas();
        // Failing to list work areas returns before the window has been changed.
        if (!areas) return std::unexpected(areas.error());
        // Reachability is judged from the saved corner alone; a corner outside every work area
        // leads to centring instead of the move.
        const bool reachable = area_for_corner(*saved, *areas).has_value();
        if (auto sized = apply_size(shell, {saved->width, saved->height}); !sized) return sized;
        auto placed = reachable ? shell.move_to({saved->x, saved->y}) : shell.center();
        if (!placed) return placed;
    }
    // Reached with or without saved geometry, so the window is put on top and shown unless an
    // earlier step failed.
    if (auto on_top = shell.set_always_on_top(true); !on_top) return on_top;
    return shell.show();
}

void reveal_window(platform::Shell& shell) {
    (void)shell.show();
    (void)shell.unminimize();
    (void)shell.set_always_on_top(true);
    (void)shell.focus();
}

void toggle_overlay(platform::Shell& shell) {
    if (!shell.has_window()) return;
    auto visible = shell.is_visible();
    // Visibility that cannot be read is treated as hidden and brings the window back.
    if (!visible || !*visible) {
        reveal_window(shell);
        return;
    }
    auto minimized = shell.is_minimized();
    // A visible, minimised window is brought back; one that is not minimised, or whose state
    // cannot be read, is hidden.
    if (minimized && *minimized) {
        reveal_window(shell);
    } else {
        (void)shell.hide();
    }
}

}  // namespace pnj::overlay
