/*
 * Checks that the product's uninstall entry belongs to the running copy and only then writes the
 * new version into it. `same_install_folder` does the path comparison, and
 * `record_installed_version` runs its checks in order before it writes anything.
 */
#include "updates/uninstall_entry.hpp"

#include "base/ascii_text.hpp"

namespace pnj::updates {
// Any number of quote characters is removed from each end, so "\"C:\\App\"" compares as C:\App.
// Nothing else is normalized, so a trailing separator or a different spelling of the same folder
// does not match.
bool same_install_folder(std::string_view install_location, std::string_view folder) {
    while (!install_location.empty() && install_location.front() == '"') {
        install_location.remove_prefix(1);
    }
    while (!install_location.empty() && install_location.back() == '"') {
        install_location.remove_suffix(1);
    }
    return equals_ignoring_ascii_case(install_location, folder);
}

std::expected<void, std::string> record_installed_version(const std::filesystem::path& executable, std::string_view version,
                                                          UninstallEntry* entry) {
    if (!executable.has_parent_path()) {
        return std::unexpected(std::string("Executable without folder"));
    }
    if (entry == nullptr) {
        return std::unexpected(std::string("no uninstall entry"));
    }
    const auto location = entry->install_location();
    // A missing InstallLocation value counts as another installation, so the entry is left
    // untouched.
    if (!location || !same_install_folder(*location, executable.parent_path().string())) {
        return std::unexpected(std::string("Another installation"));
    }
    // The entry's own result is passed through, so a failed write reaches the caller as its error
    // text.
    return entry->set_display_version(version);
}

}  // namespace pnj::updates
