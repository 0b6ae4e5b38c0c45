// The per-user folders of the XDG base-directory convention.
#include <cstdlib>

#include "platform/services.hpp"

namespace pnj::platform {
namespace {

// The variable when it holds an absolute path, else the fallback under $HOME.
std::expected<std::filesystem::path, std::string> xdg_folder(const char* variable, const char* fallback) {
    const char* configured = std::getenv(variable);
    if (configured && *configured && std::filesystem::path(configured).is_absolute()) return configured;
    const char* home = std::getenv("HOME");
    if (!home || !*home || !std::filesystem::path(home).is_absolute())
        return std::unexpected(std::string("the home folder is unknown ($HOME is not set)"));
    return std::filesystem::path(home) / fallback;
}

}  // namespace

std::expected<std::filesystem::path, std::string> user_config_root() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }
std::expected<std::filesystem::path, std::string> user_cache_root() { return xdg_folder("XDG_CACHE_HOME", ".cache"); }

}  // namespace pnj::platform
