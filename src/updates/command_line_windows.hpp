#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pnj::updates {

// One argument quoted so that CommandLineToArgvW and the C runtime read it back
// unchanged: spaces, quotes, tabs, backslashes before a quote and empty texts.
std::wstring quote_argument(std::wstring_view argument);

// The command line CreateProcessW takes: the executable's path, then each UTF-8
// argument quoted.
std::wstring command_line(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace pnj::updates
