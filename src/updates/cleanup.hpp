#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "updates/install_replacement.hpp"
#include "updates/semantic_version.hpp"

namespace pnj::updates {

using Sleep = std::function<void(std::chrono::milliseconds)>;

inline constexpr int executable_removal_attempts = 10;

// Deletes E.old and E.new. A file that is already gone counts as deleted; any
// other failure waits a second and starts both deletions again, up to 10 attempts
// in all, so a previous process still ending has time to let go of E.old.
// Returns how many attempts were made.
int remove_previous_executables(const std::filesystem::path& executable, const FileOperations& files, const Sleep& sleep);

// The version in an updater download folder's name ("<product>-<version>-updater-<anything>"),
// when the name has that form and the version reads as a semantic version.
std::optional<SemanticVersion> updater_folder_version(std::string_view folder_name, std::string_view product_name);

// A user as the system names it: a user id on POSIX, a security identifier's text ("S-1-5-21-…") on Windows.
#ifdef _WIN32
using UserId = std::string;
#else
using UserId = std::uint32_t;
#endif

// The user this process runs for.
UserId current_user_id();

// Whether `path` itself (not what a link or junction points to) is a folder owned by `owner`.
bool is_folder_owned_by(const std::filesystem::path& path, const UserId& owner);

// Deletes the updater download folders in `temp_folder` whose version is not
// newer than `running` and that `owner` owns: the temporary folder is shared with
// other users, whose folders of the same name are not ours to delete. Links and
// plain files are left alone.
void remove_stale_updater_folders(const std::filesystem::path& temp_folder, std::string_view product_name,
                                  const SemanticVersion& running, const UserId& owner);

// Deletes what earlier versions left in the cache folder: "update" and "update.installation.json".
void remove_legacy_update_files(const std::filesystem::path& cache_folder);

}  // namespace pnj::updates
