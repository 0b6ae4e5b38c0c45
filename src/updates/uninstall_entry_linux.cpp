#include "updates/uninstall_entry.hpp"

namespace pnj::updates {

// Linux installs are plain copies of the executable: no installer keeps an entry.
std::unique_ptr<UninstallEntry> open_uninstall_entry(std::string_view) { return nullptr; }

}  // namespace pnj::updates
