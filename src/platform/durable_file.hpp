#pragma once
// Files as the program's documents need them: written so that a power cut leaves the old or the
// new content, never a torn one, and read without trusting what stands at the path.
// One implementation per system; errors are the system's own text.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pnj::platform {

// Creates or truncates `path`, writes all of `bytes`, flushes them to the disk and closes the file.
// On failure the file is removed: on a full disk it would hold the last free space.
// `permissions` (POSIX) are set exactly; without them a new file is rw-r--r-- less the umask.
std::expected<void, std::string> write_file_durably(const std::filesystem::path& path, std::string_view bytes,
                                                    std::optional<std::filesystem::perms> permissions = std::nullopt);

// Renames `from` over `to` in one step: `to` holds its old content or `from`'s, never neither.
// On failure `from` is left where it was.
std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the renames made inside `folder` durable where the system needs that; best effort.
void sync_folder(const std::filesystem::path& folder);

struct ReadRefusal {
    enum class Reason { cannot_open, cannot_read, not_regular_file, too_large };
    Reason reason;
    std::string system_text;  // empty for not_regular_file and too_large
};

// The whole content of a regular file, or nothing when nothing is at `path`. The size is checked
// before anything is read, and a file growing while read stops at one byte past `max_bytes`.
// Never waits on a pipe or device standing at the path.
std::expected<std::optional<std::string>, ReadRefusal> read_regular_file(const std::filesystem::path& path,
                                                                         std::uintmax_t max_bytes);

}  // namespace pnj::platform
