#pragma once
// The program's strings are UTF-8; Win32 speaks UTF-16. Text crosses at the Win32 calls through
// these, never through the ANSI code page.
#include <windows.h>

#include <string>
#include <string_view>

namespace pnj::platform {

// Each ill-formed UTF-8 sequence becomes one U+FFFD; never throws on bad input.
std::wstring to_wide(std::string_view text);

// A lone or reversed surrogate becomes U+FFFD (file names and window texts may hold them).
std::string to_utf8(std::wstring_view text);

// The system's text for a Win32 error code, in UTF-8, with the code: "Access is denied. (error 5)".
std::string win32_error_text(DWORD error);

}  // namespace pnj::platform
