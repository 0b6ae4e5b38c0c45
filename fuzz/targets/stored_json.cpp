// The stored settings and catalog: the check a stored document's text passes before it is handed
// back to the page, which must agree with the bounded parse used elsewhere.
#include "base/json_read.hpp"
#include "base/storage.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = pnj::fuzz::text_of(data, size);
    if (pnj::storage::is_readable_json(text)) {
        pnj::fuzz::require(pnj::parse_json_bounded<nlohmann::ordered_json>(text).has_value(),
                           "a document handed back parses within the nesting bound");
    }
    return 0;
}
