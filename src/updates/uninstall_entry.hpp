#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pnj::updates {

// The installer's per-user uninstall entry for the product, opened with rights
// to read and set values. Only Windows installs have one.
class UninstallEntry {
public:
    virtual ~UninstallEntry() = default;
    virtual std::optional<std::string> install_location() = 0;
    virtual std::expected<void, std::string> set_display_version(std::string_view version) = 0;
};

// Nothing when the system keeps no such entry or the product has none.
std::unique_ptr<UninstallEntry> open_uninstall_entry(std::string_view product_name);

// Whether the entry's install location names `folder`: surrounding double quotes
// removed, then the same length and equal ignoring ASCII letter case.
bool same_install_folder(std::string_view install_location, std::string_view folder);

// Records the new version in the entry when it belongs to the installation at
// `executable`'s folder. Best effort: the error only says why nothing changed.
std::expected<void, std::string> record_installed_version(const std::filesystem::path& executable, std::string_view version,
                                                          UninstallEntry* entry);

}  // namespace pnj::updates
