/*
 * Answers ownership on POSIX with the real user id and lstat, so a link at the path is judged as
 * itself and fails the directory test.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "updates/cleanup.hpp"

namespace pnj::updates {

UserId current_user_id() { return ::getuid(); }

bool is_folder_owned_by(const std::filesystem::path& path, const UserId& owner) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == owner;
}

}  // namespace pnj::updates
