#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "updates/uninstall_entry.hpp"

namespace pnj::updates {

// The file steps of an executable swap, injectable so each failure can be staged.
struct FileOperations {
    // Creates or truncates the file, writes every byte, sets its permissions,
    // flushes it to the disk and closes it.
    std::function<std::expected<void, std::string>(const std::filesystem::path&, std::span<const std::uint8_t>,
                                                   std::filesystem::perms)>
        write_file;
    std::function<std::expected<void, std::string>(const std::filesystem::path& from, const std::filesystem::path& to)>
        rename;
    // A file that does not exist counts as removed.
    std::function<std::expected<void, std::string>(const std::filesystem::path&)> remove;
};

FileOperations system_file_operations();

using UninstallEntryOpener = std::function<std::unique_ptr<UninstallEntry>(std::string_view product_name)>;

// E.new and E.old: the path of E followed by ".new" / ".old".
std::filesystem::path new_executable_path(const std::filesystem::path& executable);
std::filesystem::path old_executable_path(const std::filesystem::path& executable);

// Swaps `bytes` in for the executable: write E.new, rename E to E.old, rename
// E.new to E. On any failure E is left (or put back) as it was and E.new is
// gone. After a swap, records the version in the installer's entry, best effort.
std::expected<void, std::string> install_replacement(const std::filesystem::path& executable,
                                                     std::span<const std::uint8_t> bytes, std::string_view version,
                                                     std::string_view product_name,
                                                     const FileOperations& files = system_file_operations(),
                                                     const UninstallEntryOpener& open_entry = open_uninstall_entry);

}  // namespace pnj::updates
