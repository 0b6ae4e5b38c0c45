// A signature's trusted comment, the text that binds a downloaded executable to its version.
#include "fuzz_support.hpp"
#include "updates/signed_version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::updates;
    const auto comment = pnj::fuzz::text_of(data, size);
    const auto version = signed_version(comment);
    if (check_signed_version(comment, "3.0.0", "2.9.0")) {
        pnj::fuzz::require(version && compare_versions(*version, *parse_semantic_version("3.0.0")) == 0,
                           "an accepted comment names the announced version");
    }
    return 0;
}
