/*
 * Converts text between the program's UTF-8 strings and Win32's UTF-16, and formats Win32 error
 * codes as UTF-8 text. Both directions replace ill-formed input with U+FFFD rather than failing:
 * UTF-8 is repaired before MultiByteToWideChar sees it, and UTF-16 is encoded by hand so lone
 * surrogates are handled here. win32_error_text uses to_utf8 on the system message.
 */
#include "platform/windows/wide_text.hpp"

#include "base/json_read.hpp"

namespace pnj::platform {

std::wstring to_wide(std::string_view text) {
    // Repaired first: MultiByteToWideChar's handling of bad bytes differs between Windows
    // versions, while valid UTF-8 converts the same everywhere.
    const auto repaired = utf8_with_replacements(text);
    // When the repair yields nothing, the input is used as given.
    const std::string_view valid = repaired ? std::string_view(*repaired) : text;
    // Also keeps the size-query call below from seeing a zero length.
    if (valid.empty()) return {};
    // First call with no buffer only returns the count of UTF-16 units needed.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, valid.data(), static_cast<int>(valid.size()), nullptr, 0);
    // The string is sized exactly to that count; since an explicit input size is passed, no
    // terminator is counted or written.
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, valid.data(), static_cast<int>(valid.size()), wide.data(), length);
    return wide;
}

namespace {

// Standard UTF-8 encoding by range, e.g. U+00E9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
// Values from to_utf8 never exceed 0x10FFFF, so the four-byte branch suffices.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string to_utf8(std::wstring_view text) {
    // Encoded here rather than by WideCharToMultiByte, whose answer to a lone surrogate has
    // changed between Windows versions.
    std::string out;
    // Each unit yields at least one byte, so this is a lower bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            // Skip the low surrogate just consumed.
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            // Covers a high surrogate at the end or before a non-low unit, and any low surrogate
            // not preceded by a high one.
            append_utf8(out, U'\uFFFD');
        } else {
            append_utf8(out, static_cast<char32_t>(unit));
        }
    }
    return out;
}

std::string win32_error_text(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the message and stores its address in buffer,
    // which must then be released with LocalFree.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message(buffer ? std::wstring_view(buffer, length) : std::wstring_view());
    if (buffer) ::LocalFree(buffer);
    // System messages end with a line break, which would otherwise sit between the text and the
    // code.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.pop_back();
    }
    const std::string code = "(error " + std::to_string(error) + ")";
    // An unknown code still yields "(error N)" alone.
    return message.empty() ? code : to_utf8(message) + " " + code;
}

}  // namespace pnj::platform
