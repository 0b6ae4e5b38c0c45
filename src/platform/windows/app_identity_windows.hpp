#pragma once
// The overlay's identity on the Windows desktop: the taskbar groups windows, and matches them to
// the Start-menu shortcut, by application user model id.
#include <expected>
#include <string>

namespace pnj::platform {

// Before any window exists: the process's application user model id becomes the application
// identifier, so the taskbar does not fall back to the executable's path (which an update or a
// second install location would change).
std::expected<void, std::string> name_program();

}  // namespace pnj::platform
