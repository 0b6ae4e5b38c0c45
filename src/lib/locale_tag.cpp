/*
 * Turns POSIX locale names into language tags and picks a display language: each entry of the
 * colon-separated language list first, then lc_all, lc_messages and lang, taking the first that
 * yields a tag.
 */
#include "lib/locale_tag.hpp"

#include <algorithm>
#include <cctype>
#include <ranges>

namespace pnj {
namespace {

bool all_of_class(std::string_view text, int (*predicate)(int)) {
    // Each char goes through unsigned char first, because the ctype predicates are undefined for
    // negative values.
    return std::ranges::all_of(text, [predicate](unsigned char c) { return predicate(c) != 0; });
}

}  // namespace

std::optional<std::string> locale_name_to_tag(std::string_view name) {
    // For fr_FR.UTF-8@euro this keeps fr_FR, so the language is fr and the region FR, giving
    // fr-FR; es_419 gives es-419.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    const auto separator = name.find_first_of("_-");
    const auto language = name.substr(0, separator);
    if (language.size() < 2 || language.size() > 3 || !all_of_class(language, std::isalpha)) return std::nullopt;
    std::string tag;
    for (unsigned char c : language) tag += static_cast<char>(std::tolower(c));
    if (separator == std::string_view::npos) return tag;
    const auto region = name.substr(separator + 1);
    const bool letters = region.size() == 2 && all_of_class(region, std::isalpha);
    const bool digits = region.size() == 3 && all_of_class(region, std::isdigit);
    if (!letters && !digits) return std::nullopt;
    tag += '-';
    for (unsigned char c : region) tag += static_cast<char>(std::toupper(c));
    return tag;
}

std::optional<std::string> display_language_from(std::string_view language, std::string_view lc_all,
                                                 std::string_view lc_messages, std::string_view lang) {
    // An empty list or an empty entry yields no tag, and the search moves on.
    for (auto entry : language | std::views::split(':')) {
        if (auto tag = locale_name_to_tag(std::string_view(entry.begin(), entry.end()))) return tag;
    }
    for (auto name : {lc_all, lc_messages, lang}) {
        if (auto tag = locale_name_to_tag(name)) return tag;
    }
    return std::nullopt;
}

}  // namespace pnj
