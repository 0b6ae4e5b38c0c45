/*
 * Starts the executable as a new process with a command line built from its path and arguments,
 * and returns without waiting.
 */
#include "updates/restart.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"
#include "updates/command_line_windows.hpp"

namespace pnj::updates {

std::expected<void, std::string> restart_into(const std::filesystem::path& executable, const std::vector<std::string>& args) {
    auto line = command_line(executable, args);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return std::unexpected("cannot start " + executable.string() + ": " + platform::win32_error_text(::GetLastError()));
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The handles closed above are only released; closing them does not end the new process, which
    // is never waited on.
    return {};
}

}  // namespace pnj::updates
