#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace pnj::updates {

// Replaces this process with `executable`, passing `args` (the arguments after
// the program name; the program name given is the executable's path). Call it
// only after the event loop has ended and the single-instance lock is released.
// Returns only on failure.
std::expected<void, std::string> restart_into(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace pnj::updates
