// A manifest's `pub_date`.
#include "fuzz_support.hpp"
#include "updates/rfc3339.hpp"

// Only that the validator returns without crashing is checked; its result is discarded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)pnj::updates::validate_rfc3339_date_time(pnj::fuzz::text_of(data, size));
    return 0;
}
