#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "overlay/bounds.hpp"
#include "platform/shell.hpp"

namespace pnj::overlay {

// Whole-window alpha for an opacity value: clamped to 0.3 … 1, halves rounded away from
// zero; anything not finite is fully opaque.
std::uint8_t opacity_to_alpha(double opacity);

// Largest window side the window systems take: X11 sizes and positions are 16-bit signed.
inline constexpr std::uint32_t max_window_side = 32767;

// Whether the window can take the saved content size: neither side empty nor beyond
// max_window_side. A size under the window's minimum is fine: the window grows to it.
bool size_fits_window(const Bounds& bounds);

// True when a 60 × 30 pixel strip at the saved top-left corner overlaps the work area, so
// the header can still be reached to drag the window.
bool corner_reachable(const Bounds& bounds, const platform::WorkArea& area);

// The first work area, in the system's order, where the saved corner is reachable.
std::optional<platform::WorkArea> area_for_corner(const Bounds& bounds, std::span<const platform::WorkArea> areas);

}  // namespace pnj::overlay
