/*
 * Turns POSIX locale names into BCP 47 tags and picks the display language from the environment
 * variables in priority order. A name is cut at its codeset or modifier. The language is
 * lowercased, and a two-letter region is uppercased or a three-digit region kept.
 */
#include "base/locale_tag.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>

#include "base/ascii_text.hpp"

namespace pnj {
namespace {

// ASCII only: the toolkit has set the user's own locale by the time the page asks, and
// there <cctype> may take other bytes for letters or case "i" otherwise.
bool is_ascii_letter(char c) { return fold_ascii_case(c) >= 'a' && fold_ascii_case(c) <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::string> locale_name_to_tag(std::string_view name) {
    // When neither '.' nor '@' appears, find_first_of gives npos and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    const auto separator = name.find_first_of("_-");
    const auto language = name.substr(0, separator);
    if (language.size() < 2 || language.size() > 3 || !std::ranges::all_of(language, is_ascii_letter)) return std::nullopt;
    std::string tag = to_lower_ascii(language);
    if (separator == std::string_view::npos) return tag;
    const auto region = name.substr(separator + 1);
    const bool letters = region.size() == 2 && std::ranges::all_of(region, is_ascii_letter);
    const bool digits = region.size() == 3 && std::ranges::all_of(region, is_ascii_digit);
    // Example: "es_419" gives "es-419", while "en_USA" is refused outright rather than cut back to
    // "en".
    if (!letters && !digits) return std::nullopt;
    tag += '-';
    std::ranges::transform(region, std::back_inserter(tag), upper_ascii);
    return tag;
}

std::optional<std::string> display_language_from(std::string_view language, std::string_view lc_all,
                                                 std::string_view lc_messages, std::string_view lang) {
    // Entries are tried in order. An empty entry, as from "::", gives nothing and the next one is
    // tried.
    for (auto entry : language | std::views::split(':')) {
        if (auto tag = locale_name_to_tag(std::string_view(entry.begin(), entry.end()))) return tag;
    }
    for (auto name : {lc_all, lc_messages, lang}) {
        if (auto tag = locale_name_to_tag(name)) return tag;
    }
    return std::nullopt;
}

}  // namespace pnj
