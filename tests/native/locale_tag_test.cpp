#include <gtest/gtest.h>

#include "base/locale_tag.hpp"

using pnj::display_language_from;
using pnj::locale_name_to_tag;

namespace {

TEST(LocaleNameToTag, ConvertsPosixNamesToLanguageTags) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"fr_FR.UTF-8", "fr-FR"}, {"de_DE@euro", "de-DE"}, {"es_ES.utf8@euro", "es-ES"}, {"en", "en"},
        {"pt_BR", "pt-BR"},       {"es_419", "es-419"},   {"EN_us", "en-US"},
        {"C", std::nullopt},      {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt}, {"", std::nullopt},
        {"x_FR", std::nullopt},   {"fr_F", std::nullopt},  {"12_FR", std::nullopt},
        {"\xE9n_FR", std::nullopt}, {"fr_\xC9\xC9", std::nullopt},  // letters are ASCII letters only
    };
    for (const auto& [name, tag] : cases) EXPECT_EQ(locale_name_to_tag(name), tag) << name;
}

TEST(DisplayLanguage, TakesTheFirstUsableEntryInPrecedenceOrder) {
    EXPECT_EQ(display_language_from("de_DE:fr_FR", "es_ES.UTF-8", "", "en_US.UTF-8"), "de-DE");
    EXPECT_EQ(display_language_from(":C:", "C", "fr_CA.UTF-8", "en_US.UTF-8"), "fr-CA");
    EXPECT_EQ(display_language_from("", "", "", "es_ES.UTF-8"), "es-ES");
    EXPECT_EQ(display_language_from("", "C", "POSIX", ""), std::nullopt);
}

}  // namespace
