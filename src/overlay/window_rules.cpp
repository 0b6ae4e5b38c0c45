/*
 * Pure rules for window opacity, saved sizes and whether a saved corner can still be reached on a
 * work area.
 */
#include "overlay/window_rules.hpp"

#include <algorithm>
#include <cmath>

namespace pnj::overlay {

std::uint8_t opacity_to_alpha(double opacity) {
    if (!std::isfinite(opacity)) return 255;
    const double clamped = std::clamp(opacity, 0.3, 1.0);
    // For 0.1: clamped to 0.3, scaled to 76.5, rounded to 77.
    const double scaled = std::round(clamped * 255.0);
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

bool size_fits_window(const Bounds& bounds) {
    return bounds.width > 0 && bounds.height > 0 && bounds.width <= max_window_side && bounds.height <= max_window_side;
}

bool corner_reachable(const Bounds& bounds, const platform::WorkArea& area) {
    // Widened so that corners near the ends of the 32-bit range cannot wrap around.
    const std::int64_t x = bounds.x, y = bounds.y;
    const std::int64_t ax = area.x, ay = area.y, aw = area.width, ah = area.height;
    // For an area at x 0 and width 1920, the corner's x must lie strictly between -60 and 1860; y
    // likewise between -30 and the height minus 30.
    return ax < x + 60 && ay < y + 30 && x < ax + aw - 60 && y < ay + ah - 30;
}

std::optional<platform::WorkArea> area_for_corner(const Bounds& bounds, std::span<const platform::WorkArea> areas) {
    for (const auto& area : areas) {
        if (corner_reachable(bounds, area)) return area;
    }
    return std::nullopt;
}

}  // namespace pnj::overlay
