#include "updates/install_replacement.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;

std::string system_error_text(std::string_view operation, const fs::path& path) {
    return std::string(operation) + " " + path.string() + ": " + std::strerror(errno);
}

std::expected<void, std::string> write_file_durably(const fs::path& path, std::span<const std::uint8_t> bytes,
                                                    fs::perms permissions) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd < 0) {
        return std::unexpected(system_error_text("cannot create", path));
    }
    const auto fail = [&](std::string_view operation) {
        auto error = system_error_text(operation, path);
        ::close(fd);
        return std::unexpected(std::move(error));
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write");
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fchmod(fd, static_cast<mode_t>(permissions & fs::perms::mask)) != 0) {
        return fail("cannot set the permissions of");
    }
    if (::fsync(fd) != 0) {
        return fail("cannot flush");
    }
    if (::close(fd) != 0) {
        return std::unexpected(system_error_text("cannot close", path));
    }
    return {};
}

std::expected<void, std::string> rename_file(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return std::unexpected("cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(errno));
    }
    return {};
}

std::expected<void, std::string> remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return std::unexpected(system_error_text("cannot delete", path));
    }
    return {};
}

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.native() + std::string(suffix));
}

// The new executable must start like the one it replaces, so it takes over its permissions.
fs::perms permissions_of(const fs::path& executable) {
    std::error_code error;
    const auto status = fs::status(executable, error);
    if (error || !fs::exists(status)) {
        return fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
               fs::perms::others_exec;
    }
    return status.permissions();
}

}  // namespace

FileOperations system_file_operations() { return FileOperations{write_file_durably, rename_file, remove_file}; }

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
