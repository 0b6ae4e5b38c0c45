// The per-user application data folders: roaming for configuration, local for the cache.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/services.hpp"
#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

// Asks the shell for a known folder and returns it as a path; `name` only words the error message,
// e.g. "the local application data folder is unknown: ...".
std::expected<std::filesystem::path, std::string> known_folder(REFKNOWNFOLDERID id, const char* name) {
    PWSTR folder = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder);
    std::filesystem::path path;
    // The text is copied into `path` first because the buffer is freed on the next line whatever
    // the result, and freeing a null pointer does nothing.
    if (SUCCEEDED(result)) path = folder;
    ::CoTaskMemFree(folder);
    if (FAILED(result)) {
        return std::unexpected(std::string("the ") + name + " folder is unknown: " +
                               win32_error_text(static_cast<DWORD>(result)));
    }
    // A relative answer is refused, so callers can join subfolders onto the result without
    // depending on the working directory.
    if (!path.is_absolute()) return std::unexpected(std::string("the ") + name + " folder is not an absolute path");
    return path;
}

}  // namespace

std::expected<std::filesystem::path, std::string> user_config_root() {
    return known_folder(FOLDERID_RoamingAppData, "roaming application data");
}

std::expected<std::filesystem::path, std::string> user_cache_root() {
    return known_folder(FOLDERID_LocalAppData, "local application data");
}

}  // namespace pnj::platform
