/*
 * Pins the conversion rules of to_wide and to_utf8 with tables of paired strings, checks that
 * valid text survives a round trip, and checks that win32_error_text puts the numeric code after
 * the system message on a single line.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/wide_text.hpp"

namespace {

using pnj::platform::to_utf8;
using pnj::platform::to_wide;
using pnj::platform::win32_error_text;

// One case type serves both directions; name labels the failing row in the test output.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

// Bad bytes cost one U+FFFD per maximal ill-formed subpart, as browsers decode them.
TEST(WideText, Utf8BecomesUtf16WithEachIllFormedSequenceAsOneReplacement) {
    // Runs from empty, plain and multi-byte input to stray, truncated, overlong and
    // surrogate-encoding bytes, where the expected number of replacements equals the number of
    // ill-formed pieces; an embedded NUL must be kept, so the conversion may not stop at the first
    // zero.
    const Utf8Case cases[] = {
        {"empty", "", L""},
        {"ascii", "/travel 4,-16", L"/travel 4,-16"},
        {"accents", "Zaap d'Astrub \xC3\xA9t\xC3\xA9", L"Zaap d'Astrub \u00E9t\u00E9"},
        {"outside the basic plane", "\xF0\x9F\x99\x82", L"\xD83D\xDE42"},
        {"stray byte", "a\xFF" "b", L"a\uFFFD" L"b"},
        {"cut sequence", "a\xE2\x82", L"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"embedded NUL kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(to_wide(c.utf8), c.wide) << c.name;
}

TEST(WideText, Utf16BecomesUtf8WithLoneSurrogatesAsReplacements) {
    // An unpaired surrogate of either kind becomes one replacement character, a reversed pair
    // counts as two unpaired halves, and the largest code point still encodes as four bytes.
    const Utf8Case cases[] = {
        {"empty", "", L""},
        {"accents", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
        {"pair", "\xF0\x9F\x99\x82", L"\xD83D\xDE42"},
        {"lone high at the end", "a\xEF\xBF\xBD", L"a\xD83D"},
        {"lone low", "\xEF\xBF\xBD" "b", L"\xDE42" L"b"},
        {"reversed pair", "\xEF\xBF\xBD\xEF\xBF\xBD", L"\xDE42\xD83D"},
        {"high before a letter", "\xEF\xBF\xBDx", L"\xD83Dx"},
        {"largest BMP", "\xEF\xBF\xBF", L"\xFFFF"},
        {"largest code point", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_utf8(c.wide), c.utf8) << c.name;
}

TEST(WideText, ValidTextRoundTrips) {
    const std::string text = "PNJ \xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82 \xE4\xB8\xAD";
    EXPECT_EQ(to_utf8(to_wide(text)), text);
}

// ERROR_ACCESS_DENIED is 5, so the text must end with that code in parentheses, carry some system
// text before it, and hold no line break.
TEST(WideText, ErrorTextCarriesTheSystemMessageAndTheCode) {
    const auto denied = win32_error_text(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(denied.ends_with(" (error 5)")) << denied;
    EXPECT_GT(denied.size(), std::string(" (error 5)").size()) << "no system text: " << denied;
    EXPECT_EQ(denied.find('\n'), std::string::npos) << denied;
    EXPECT_EQ(denied.find('\r'), std::string::npos) << denied;
    // A code the system has no text for still names itself.
    EXPECT_EQ(win32_error_text(0x2FFFFFFF), "(error 805306367)");
}

}  // namespace
