/*
 * Removes what earlier updates leave behind: the .old and .new copies beside the executable, stale
 * updater download folders in the temporary folder, and files older versions kept in the cache
 * folder. Executable removal retries through the injected FileOperations and Sleep. Folder cleanup
 * reads a version from each folder name and checks ownership before deleting. Every other error is
 * swallowed.
 */
#include "updates/cleanup.hpp"

#include <string>
#include <system_error>

namespace pnj::updates {

namespace fs = std::filesystem;

int remove_previous_executables(const fs::path& executable, const FileOperations& files, const Sleep& sleep) {
    const fs::path targets[] = {old_executable_path(executable), new_executable_path(executable)};
    for (int attempt = 1;; ++attempt) {
        bool all_removed = true;
        for (const auto& target : targets) {
            // The remove call comes before the &&, so both targets are tried on every attempt even
            // after one fails; a failure only clears all_removed.
            all_removed = files.remove(target).has_value() && all_removed;
        }
        // Returns the attempt that ended the loop: 1 when both files go at once, 10 when every
        // attempt failed. No sleep follows the last attempt.
        if (all_removed || attempt == executable_removal_attempts) {
            return attempt;
        }
        sleep(std::chrono::seconds(1));
    }
}

std::optional<SemanticVersion> updater_folder_version(std::string_view folder_name, std::string_view product_name) {
    // With product "pnj", "pnj-1.2.0-updater-x" passes this test, while "pnjx-1.2.0-updater-x"
    // fails because the character after the product must be '-'.
    if (!folder_name.starts_with(product_name) || !folder_name.substr(product_name.size()).starts_with('-')) {
        return std::nullopt;
    }
    const auto rest = folder_name.substr(product_name.size() + 1);
    const auto marker = rest.find("-updater-");
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    auto version = parse_semantic_version(rest.substr(0, marker));
    return version ? std::optional(std::move(*version)) : std::nullopt;
}

void remove_stale_updater_folders(const fs::path& temp_folder, std::string_view product_name,
                                  const SemanticVersion& running, const UserId& owner) {
    std::error_code error;
    // Errors end the loop instead of throwing, so an unreadable temporary folder removes nothing
    // and a later read error stops cleanup part way.
    for (fs::directory_iterator it(temp_folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const auto& entry = *it;
        const auto version = updater_folder_version(entry.path().filename().string(), product_name);
        if (!version || is_newer(*version, running)) {
            continue;
        }
        // In a sticky temporary folder no other user can swap our own folder for
        // something else once it has been checked; removal never follows links inside.
        if (!is_folder_owned_by(entry.path(), owner)) {
            continue;
        }
        std::error_code removal_error;
        fs::remove_all(entry.path(), removal_error);
    }
}

void remove_legacy_update_files(const fs::path& cache_folder) {
    std::error_code error;
    fs::remove_all(cache_folder / "update", error);
    fs::remove(cache_folder / "update.installation.json", error);
}

}  // namespace pnj::updates
