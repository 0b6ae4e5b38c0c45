#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace pnj::updates {

// Starts `executable` in place of this process, passing `args` (the arguments
// after the program name; the program name given is the executable's path). Call
// it only after the event loop has ended and the single-instance lock is released.
// POSIX replaces this process and returns only on failure; Windows starts a new
// process and returns, and this one then ends.
std::expected<void, std::string> restart_into(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace pnj::updates
