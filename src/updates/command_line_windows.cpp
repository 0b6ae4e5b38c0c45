#include "updates/command_line_windows.hpp"

#include "platform/windows/wide_text.hpp"

namespace pnj::updates {

std::wstring quote_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only right before a quote: there each is doubled.
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote follows: trailing backslashes must not escape it.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring command_line(const std::filesystem::path& executable, const std::vector<std::string>& args) {
    // The program name is read up to its closing quote with no escapes; a path holds no quotes.
    std::wstring line = L"\"" + executable.native() + L"\"";
    for (const auto& argument : args) {
        line += L' ';
        line += quote_argument(platform::to_wide(argument));
    }
    return line;
}

}  // namespace pnj::updates
