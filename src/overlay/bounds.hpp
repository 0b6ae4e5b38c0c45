#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pnj::overlay {

// The main window's geometry in physical pixels: outer top-left corner and content size.
struct Bounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// "window.json": an object with x, y, width, height (any order, other members ignored; a
// duplicate, missing or out-of-range member invalidates it) or the array [x, y, width, height].
std::optional<Bounds> parse_bounds(std::string_view json_text);

// Indented object with the members in the order x, y, width, height.
std::string serialize_bounds(const Bounds& bounds);

// The last normal geometry seen; the mutex is held only to copy the value in or out.
class OverlayState {
public:
    void record(Bounds bounds) {
        std::lock_guard lock(mutex_);
        bounds_ = bounds;
    }
    std::optional<Bounds> last() const {
        std::lock_guard lock(mutex_);
        return bounds_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Bounds> bounds_;
};

}  // namespace pnj::overlay
