#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The on-disk portrait cache: N.png holds a picture, an empty N.missing says no
// source has one. Nothing here expires. Every function blocks on the disk.
namespace pnj::portraits {

struct PortraitFiles {
    std::filesystem::path folder;
    std::filesystem::path picture;
    std::filesystem::path marker;
};

PortraitFiles portrait_files(const std::filesystem::path& cache_folder, std::string_view id);

// "N.P-C.tmp": the process id and a process-wide counter keep concurrent
// stores of one portrait, from this process or another, apart.
std::string temporary_picture_name(std::string_view id, std::int64_t process_id, std::uint64_t counter);

// The cached bytes; nothing when absent or unreadable (then it is fetched again).
std::optional<std::string> read_cached_picture(const std::filesystem::path& picture);

bool has_missing_marker(const std::filesystem::path& marker);

// Writes a fresh temporary file and renames it over N.png, so readers only
// ever see a whole picture. On failure the temporary file is removed.
std::expected<void, std::string> store_picture(const PortraitFiles& files, std::string_view id, std::string_view bytes);

std::expected<void, std::string> store_missing_marker(const PortraitFiles& files);

}  // namespace pnj::portraits
