/*
 * Writes, renames and reads files through POSIX calls, reporting failures as strerror text.
 * write_file_durably creates or truncates a file, writes every byte, applies any requested mode
 * and fsyncs it, removing the file if any step fails. replace_file renames one path over another,
 * and sync_folder fsyncs a directory so that such a rename reaches disk. read_regular_file reads a
 * whole regular file under a byte bound and treats a missing file as no content.
 */
#include "platform/durable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pnj::platform {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

std::expected<void, std::string> write_and_sync(int fd, std::string_view bytes,
                                                std::optional<std::filesystem::perms> permissions) {
    // This loops because write may take only part of the bytes, and EINTR retries the same call.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(system_error_text(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    // Only the bits within perms::mask are passed to fchmod.
    if (permissions && ::fchmod(fd, static_cast<mode_t>(*permissions & std::filesystem::perms::mask)) != 0) {
        return std::unexpected(system_error_text(errno));
    }
    // Flushed before the caller's rename: a power cut right after a save must not leave an empty target.
    if (::fsync(fd) != 0) return std::unexpected(system_error_text(errno));
    return {};
}

}  // namespace

std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes,
                                                    std::optional<std::filesystem::perms> permissions) {
    // With explicit permissions, a new file starts at 0700 until fchmod sets the exact mode;
    // otherwise it is created 0644, less the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions ? 0700 : 0644);
    if (fd < 0) return std::unexpected(system_error_text(errno));
    auto written = write_and_sync(fd, bytes, permissions);
    // A close failure is reported only when writing succeeded, so the first error is the one
    // returned.
    if (::close(fd) != 0 && written) written = std::unexpected(system_error_text(errno));
    // Any failure removes the path, even a file that existed before and was emptied by O_TRUNC.
    if (!written) ::unlink(path.c_str());
    return written;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(system_error_text(errno));
    return {};
}

void sync_folder(const std::filesystem::path& folder) {
    // An empty folder, as parent_path gives for a bare file name, means the current directory;
    // failures are ignored.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::expected<std::optional<std::string>, ReadRefusal> read_regular_file(const std::filesystem::path& path,
                                                                         std::uintmax_t max_bytes) {
    // Not blocking: a named pipe in the document's place must not hold the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file is no content, not a refusal.
        if (errno == ENOENT) return std::optional<std::string>();
        return std::unexpected(ReadRefusal{ReadRefusal::Reason::cannot_open, system_error_text(errno)});
    }
    const auto refused = [fd](ReadRefusal::Reason reason, std::string text = {}) {
        ::close(fd);
        return std::unexpected(ReadRefusal{reason, std::move(text)});
    };
    const auto unreadable = [&](int error) { return refused(ReadRefusal::Reason::cannot_read, system_error_text(error)); };
    struct stat status {};
    if (::fstat(fd, &status) != 0) return unreadable(errno);
    if (!S_ISREG(status.st_mode)) return refused(ReadRefusal::Reason::not_regular_file);
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) return refused(ReadRefusal::Reason::too_large);
    // Read to one byte past the bound, should the file have grown since it was measured.
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            // For example, with max_bytes 8 and a measured size of 8, the buffer holds 9 bytes;
            // reading 8 and then end of file keeps 8, but a ninth byte fills it and 9 > 8 refuses
            // the file.
            if (text.size() > max_bytes) return refused(ReadRefusal::Reason::too_large);
            // Growth doubles but stops at max_bytes + 1, so the next time the buffer is full, the
            // file is refused.
            text.resize(std::min<std::uintmax_t>(text.size() * 2, max_bytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errno);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(filled);
    return std::optional(std::move(text));
}

}  // namespace pnj::platform
