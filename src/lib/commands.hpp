#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/scheme_response.hpp"
#include "base/update_ready.hpp"
#include "net/blocking_pool.hpp"
#include "overlay/bounds.hpp"
#include "platform/services.hpp"
#include "platform/shell.hpp"

namespace pnj {

inline constexpr std::string_view no_installed_update = "no installed update";

struct CommandServices {
    platform::Shell& shell;
    // The clipboard, or the error that kept it from opening when the shell started.
    std::expected<platform::Clipboard*, std::string> clipboard;
    overlay::OverlayState& overlay_state;
    UpdateState& update_state;
    net::BlockingPool& workers;
    // Ends the loop through the normal exit, then starts the installed executable.
    std::function<void()> restart_into_update;
    // Damaged files set aside at start-up (window.json), named in every load_settings answer.
    std::vector<std::filesystem::path> set_aside_at_start;
};

// The stored catalog on the page's own scheme, so the page can ask for it before its scripts
// have loaded: the answer of load_catalog (the catalog's JSON text, or null), or status 500
// with the error message. Reads the file: call it on a worker.
inline constexpr std::string_view stored_catalog_path = "/stored/catalog.json";
SchemeResponse stored_catalog_response();

// Answers one call from the page. Returns false for a name this layer does not handle
// (the bridge then rejects it); otherwise the call is answered exactly once.
bool dispatch(platform::CommandCall call, CommandServices& services);

}  // namespace pnj
