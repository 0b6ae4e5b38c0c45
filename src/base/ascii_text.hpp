/*
 * Small ASCII-only text helpers: classify whitespace, trim it, fold case and compare without case.
 * Only the bytes A–Z and space, tab, CR and LF are treated specially, so every other byte,
 * including those of UTF-8 sequences, passes through unchanged.
 */
#pragma once
// Locale-independent helpers for protocol text (headers, key files, folder names).
#include <algorithm>
#include <string>
#include <string_view>

namespace pnj {

inline bool is_ascii_whitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only the ends are stripped and inner whitespace stays; text of nothing but whitespace gives an
// empty view.
inline std::string_view trim_ascii_whitespace(std::string_view text) {
    while (!text.empty() && is_ascii_whitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_ascii_whitespace(text.back())) text.remove_suffix(1);
    return text;
}

inline char fold_ascii_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string to_lower_ascii(std::string_view text) {
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(), fold_ascii_case);
    return lowered;
}

inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) { return fold_ascii_case(x) == fold_ascii_case(y); });
}

}  // namespace pnj
