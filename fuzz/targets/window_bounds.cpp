// "window.json" as the window is restored from it: parsed, written back the way the program
// writes it, and placed on work areas at the ends of the coordinate range.
#include <cstdint>
#include <limits>

#include "fuzz_support.hpp"
#include "overlay/bounds.hpp"
#include "overlay/window_rules.hpp"

namespace {

using pnj::platform::WorkArea;

constexpr auto low = std::numeric_limits<std::int32_t>::min();
constexpr auto high = std::numeric_limits<std::int32_t>::max();

constexpr WorkArea work_areas[] = {
    {0, 0, 1920, 1040}, {1920, -200, 2560, 1440}, {low, low, high, high}, {high, high, high, high}, {0, 0, 0, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::overlay;
    using pnj::fuzz::require;
    const auto bounds = parse_bounds(pnj::fuzz::text_of(data, size));
    if (!bounds) return 0;
    require(parse_bounds(serialize_bounds(*bounds)) == bounds, "window.json reads back what was written");
    (void)area_for_corner(*bounds, work_areas);
    return 0;
}
