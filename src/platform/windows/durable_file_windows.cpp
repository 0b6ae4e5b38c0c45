#include "platform/durable_file.hpp"

#include <windows.h>

#include <algorithm>

#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { ::CloseHandle(handle); }
};

std::expected<void, std::string> write_and_flush(HANDLE file, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD count = 0;
        if (!::WriteFile(file, bytes.data() + written, chunk, &count, nullptr)) {
            return std::unexpected(win32_error_text(::GetLastError()));
        }
        written += count;
    }
    // Flushed before the caller's rename: a power cut right after a save must not leave an empty target.
    if (!::FlushFileBuffers(file)) return std::unexpected(win32_error_text(::GetLastError()));
    return {};
}

bool names_nothing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes,
                                                    std::optional<std::filesystem::perms>) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(win32_error_text(::GetLastError()));
    auto written = write_and_flush(file, bytes);
    if (!::CloseHandle(file) && written) written = std::unexpected(win32_error_text(::GetLastError()));
    if (!written) ::DeleteFileW(path.c_str());
    return written;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Windows refuses to replace a read-only file; said here too, as not every implementation of
    // the call does, so a document the user locked is never replaced.
    const DWORD target = ::GetFileAttributesW(to.c_str());
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY)) {
        return std::unexpected(win32_error_text(ERROR_ACCESS_DENIED));
    }
    // Write-through: the rename is on the disk when this returns, as the folder sync does elsewhere.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::unexpected(win32_error_text(::GetLastError()));
    }
    return {};
}

// NTFS journals the rename itself; MOVEFILE_WRITE_THROUGH already waited for it.
void sync_folder(const std::filesystem::path&) {}

std::expected<std::optional<std::string>, ReadRefusal> read_regular_file(const std::filesystem::path& path,
                                                                         std::uintmax_t max_bytes) {
    const auto refused = [](ReadRefusal::Reason reason, std::string text = {}) {
        return std::unexpected(ReadRefusal{reason, std::move(text)});
    };
    // A folder cannot be opened as a file here; it is refused for what it is, not as "access denied".
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return refused(ReadRefusal::Reason::not_regular_file);
    }
    // Others may keep writing or replace the file while it is read; the bound below covers growth.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (names_nothing(error)) return std::optional<std::string>();
        return refused(ReadRefusal::Reason::cannot_open, win32_error_text(error));
    }
    HandleCloser closer{file};
    if (::GetFileType(file) != FILE_TYPE_DISK) return refused(ReadRefusal::Reason::not_regular_file);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) return refused(ReadRefusal::Reason::cannot_read, win32_error_text(::GetLastError()));
    if (static_cast<std::uintmax_t>(size.QuadPart) > max_bytes) return refused(ReadRefusal::Reason::too_large);
    // Read to one byte past the bound, should the file have grown since it was measured.
    std::string text(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > max_bytes) return refused(ReadRefusal::Reason::too_large);
            text.resize(std::min<std::uintmax_t>(text.size() * 2, max_bytes + 1));
        }
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - filled, 1u << 30));
        DWORD count = 0;
        if (!::ReadFile(file, text.data() + filled, chunk, &count, nullptr)) {
            return refused(ReadRefusal::Reason::cannot_read, win32_error_text(::GetLastError()));
        }
        if (count == 0) break;
        filled += count;
    }
    text.resize(filled);
    return std::optional(std::move(text));
}

}  // namespace pnj::platform
