/*
 * Checks UTF-8 by the rules for well-formed sequences, repairs ill-formed ones with U+FFFD, and
 * measures how deeply JSON brackets nest without parsing the text. sequence_length judges one
 * sequence from its lead byte and the narrowed range allowed for its second byte.
 * utf8_with_replacements first scans for the first bad sequence and copies nothing when it finds
 * none.
 */
#include "base/json_read.hpp"

namespace pnj {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The length of the well-formed sequence at `at`, or, as a negative number, the length of the
// maximal subpart of an ill-formed one (at least one byte).
int sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    int continuations = 0;
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0) second_low = 0xA0;       // shorter forms are overlong
        else if (lead == 0xED) second_high = 0x9F;  // D800..DFFF are surrogates, never characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) second_low = 0x90;
        else if (lead == 0xF4) second_high = 0x8F;  // beyond U+10FFFF
    } else {
        // C0, C1, F5..FF and stray continuation bytes all land here and count as one bad byte.
        return -1;
    }
    int taken = 1;
    for (int i = 1; i <= continuations; ++i, ++taken) {
        // Example: E2 82 41. For i=1, 82 fits and taken becomes 2; for i=2, 41 fails, so the
        // result is -2 and both bytes become a single U+FFFD. Text that ends mid-sequence returns
        // the same way.
        if (at + i >= text.size()) return -taken;
        const auto byte = static_cast<unsigned char>(text[at + i]);
        const bool fits = i == 1 ? byte >= second_low && byte <= second_high : is_continuation(byte);
        if (!fits) return -taken;
    }
    return taken;
}

}  // namespace

std::optional<std::string> utf8_with_replacements(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const int length = sequence_length(text, at);
        if (length < 0) break;
        at += static_cast<std::size_t>(length);
    }
    // The prefix before the first bad sequence is known to be valid, so it is copied once, without
    // a second check.
    if (at == text.size()) return std::nullopt;
    std::string repaired(text.substr(0, at));
    while (at < text.size()) {
        const int length = sequence_length(text, at);
        if (length > 0) {
            repaired.append(text.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
        } else {
            repaired.append(replacement_character);
            at += static_cast<std::size_t>(-length);
        }
    }
    return repaired;
}

bool json_nesting_within(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not close the string.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > max_depth) return false;
                break;
            case ']':
            case '}':
                // A closer with nothing open is ignored rather than letting depth wrap below zero.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace pnj
