#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pnj {

// The documents this program reads nest a few levels deep. A deeper one from outside is refused
// before parsing: a parsed document is copied and written out recursively, and a few hundred
// thousand levels overflow a thread's stack.
inline constexpr std::size_t max_json_depth = 128;

// Whether no array or object in the text opens deeper than `max_depth` levels. Brackets inside
// strings do not count. On text that is not JSON the answer only covers its valid prefix, which
// is all a parser reads.
bool json_nesting_within(std::string_view text, std::size_t max_depth = max_json_depth);

// The text with each ill-formed UTF-8 sequence replaced by U+FFFD, one replacement per maximal
// subpart (the rule of the Unicode standard that browsers decode by): a stray byte from another
// editor costs one character instead of the whole document. Nothing when the text is already
// valid UTF-8, so the usual document is not copied.
std::optional<std::string> utf8_with_replacements(std::string_view text);

// The one JSON value of the text, or nothing when it is not JSON or nests too deep.
template <class Json = nlohmann::json>
std::optional<Json> parse_json_bounded(std::string_view text, std::size_t max_depth = max_json_depth) {
    if (!json_nesting_within(text, max_depth)) return std::nullopt;
    auto parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace pnj
