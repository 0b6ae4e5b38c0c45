#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pnj {

// A POSIX locale name as a BCP 47 tag: "fr_FR.UTF-8" -> "fr-FR", "de_DE@euro" -> "de-DE";
// "C", "POSIX", empty or malformed names give nothing.
std::optional<std::string> locale_name_to_tag(std::string_view name);

// The first usable entry of LANGUAGE (a colon-separated list), LC_ALL, LC_MESSAGES, LANG.
std::optional<std::string> display_language_from(std::string_view language, std::string_view lc_all,
                                                 std::string_view lc_messages, std::string_view lang);

}  // namespace pnj
