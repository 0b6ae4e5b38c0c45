/*
 * Replaces the running process with the given executable through execv, with the executable's path
 * as argv[0].
 */
#include "updates/restart.hpp"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pnj::updates {

std::expected<void, std::string> restart_into(const std::filesystem::path& executable, const std::vector<std::string>& args) {
    std::vector<std::string> arguments;
    arguments.reserve(args.size() + 1);
    arguments.push_back(executable.string());
    arguments.insert(arguments.end(), args.begin(), args.end());
    // argv points into the strings owned by `arguments`, which must stay unchanged until execv.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    // execv returns only when it fails, with errno set.
    return std::unexpected("cannot start " + executable.string() + ": " + std::strerror(errno));
}

}  // namespace pnj::updates
