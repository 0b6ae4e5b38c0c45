// The stored settings and catalog: the text a stored document is read as (each ill-formed UTF-8
// sequence as U+FFFD) and the check it passes before it is handed back to the page, which must
// agree with the bounded parse used elsewhere.
#include <string>

#include "base/json_read.hpp"
#include "base/storage.hpp"
#include "fuzz_support.hpp"
#include "json_mutator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pnj::fuzz::require;
    const auto bytes = pnj::fuzz::text_of(data, size);
    const auto repaired = pnj::utf8_with_replacements(bytes);
    const std::string text = repaired ? *repaired : std::string(bytes);
    require(!pnj::utf8_with_replacements(text), "the text read is valid UTF-8");
    require(text.size() <= bytes.size() * 3, "each byte replaced costs at most one U+FFFD");
    if (pnj::storage::is_readable_json(text)) {
        require(pnj::parse_json_bounded<nlohmann::ordered_json>(text).has_value(),
                "a document handed back parses within the nesting bound");
    }
    return 0;
}
