/*
 * Swaps a downloaded executable in for the running one in three steps: write E.new, rename E to
 * E.old, then rename E.new onto E. When a step fails, the earlier steps are undone, and after a
 * successful swap the version is recorded in the installer entry. The system operations defined
 * here are the default FileOperations; others can be injected.
 */
#include "updates/install_replacement.hpp"

#include <system_error>

#include "platform/durable_file.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;

std::expected<void, std::string> write_new_executable(const fs::path& path, std::span<const std::uint8_t> bytes,
                                                      fs::perms permissions) {
    // Views the same bytes as characters for write_file_durably, without copying them.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (auto written = platform::write_file_durably(path, text, permissions); !written) {
        return std::unexpected("cannot write " + path.string() + ": " + written.error());
    }
    return {};
}

// Windows cannot overwrite or delete a running executable but can rename it: that is how E is
// set aside as E.old while it still runs.
std::expected<void, std::string> rename_file(const fs::path& from, const fs::path& to) {
    if (auto replaced = platform::replace_file(from, to); !replaced) {
        return std::unexpected("cannot rename " + from.string() + " to " + to.string() + ": " + replaced.error());
    }
    return {};
}

std::expected<void, std::string> remove_file(const fs::path& path) {
    std::error_code error;
    // fs::remove returns false with no error when nothing was there; "no such file" is also
    // accepted, so a file already gone counts as removed.
    if (!fs::remove(path, error) && error && error != std::errc::no_such_file_or_directory) {
        return std::unexpected("cannot delete " + path.string() + ": " + error.message());
    }
    return {};
}

fs::path with_suffix(fs::path path, std::string_view suffix) {
    // Appends to the whole name: "app.exe" becomes "app.exe.new", where replace_extension would
    // give "app.new".
    path += std::string(suffix);
    return path;
}

// The new executable must start like the one it replaces, so it takes over its permissions.
fs::perms permissions_of(const fs::path& executable) {
    std::error_code error;
    const auto status = fs::status(executable, error);
    // When E's status cannot be read, the fallback is rwxr-xr-x (0755).
    if (error || !fs::exists(status)) {
        return fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
               fs::perms::others_exec;
    }
    return status.permissions();
}

}  // namespace

FileOperations system_file_operations() { return FileOperations{write_new_executable, rename_file, remove_file}; }

fs::path new_executable_path(const fs::path& executable) { return with_suffix(executable, ".new"); }
fs::path old_executable_path(const fs::path& executable) { return with_suffix(executable, ".old"); }

std::expected<void, std::string> install_replacement(const fs::path& executable, std::span<const std::uint8_t> bytes,
                                                     std::string_view version, std::string_view product_name,
                                                     const FileOperations& files, const UninstallEntryOpener& open_entry) {
    const auto new_path = new_executable_path(executable);
    const auto old_path = old_executable_path(executable);

    if (auto written = files.write_file(new_path, bytes, permissions_of(executable)); !written) {
        (void)files.remove(new_path);
        return written;
    }
    // From here on, each failure undoes the earlier steps. The undo results are ignored and the
    // step's own error is returned. If the final rename fails, E.old goes back to E before E.new
    // is removed.
    if (auto moved_aside = files.rename(executable, old_path); !moved_aside) {
        (void)files.remove(new_path);
        return moved_aside;
    }
    if (auto swapped = files.rename(new_path, executable); !swapped) {
        (void)files.rename(old_path, executable);
        (void)files.remove(new_path);
        return swapped;
    }
    // The swap is done; the installer's bookkeeping never undoes it.
    (void)record_installed_version(executable, version, open_entry ? open_entry(product_name).get() : nullptr);
    return {};
}

}  // namespace pnj::updates
