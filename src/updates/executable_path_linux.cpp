#include <system_error>

#include "updates/update_task.hpp"

namespace pnj::updates {

std::filesystem::path current_executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // The kernel marks an executable unlinked while running; that path names nothing to replace.
    if (error || path.native().ends_with(" (deleted)")) {
        return {};
    }
    return path;
}

}  // namespace pnj::updates
