// A manifest's `version` and the update cleanup's folder names: two versions, one a line,
// whose order must be a true order.
#include <compare>

#include "fuzz_support.hpp"
#include "updates/semantic_version.hpp"

namespace {

std::strong_ordering reversed(std::strong_ordering order) { return 0 <=> order; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::updates;
    using pnj::fuzz::require;
    const auto [first_text, second_text] = pnj::fuzz::split_first_line(pnj::fuzz::text_of(data, size));
    const auto first = parse_semantic_version(first_text);
    const auto second = parse_semantic_version(second_text);
    if (first) require(compare_versions(*first, *first) == 0, "a version equals itself");
    if (first && second) {
        require(compare_versions(*first, *second) == reversed(compare_versions(*second, *first)),
                "swapping two versions reverses their order");
    }
    return 0;
}
