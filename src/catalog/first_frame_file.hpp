#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pnj::catalog {

// What the launcher's first frame needs (the NPCs the settings name, the zaaps and the zones), as
// the page writes it beside the catalog with each save of the settings. It is read with the
// settings at start, so the launcher can draw before the whole catalog is read. The page checks
// it against the settings; here it is only a cached document.
inline constexpr std::uintmax_t max_first_frame_bytes = 4 * 1024 * 1024;

std::expected<std::filesystem::path, std::string> first_frame_path();

// The stored text, checked to be JSON; nothing when none is stored or it cannot be read (a
// damaged copy is only a slower start: the page reads the catalog instead).
std::optional<std::string> load_first_frame_text();

// Written compact, member order as given.
std::expected<void, std::string> save_first_frame(const nlohmann::ordered_json& document);

// Removes the stored copy: a new catalog makes it stale until the page writes the next one.
void forget_first_frame();

}  // namespace pnj::catalog
