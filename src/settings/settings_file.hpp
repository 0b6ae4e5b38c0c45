#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/storage.hpp"

namespace pnj::settings {

// Settings are a few kilobytes; a file this large was not written by the overlay.
inline constexpr std::uintmax_t max_stored_bytes = 4 * 1024 * 1024;

std::expected<std::filesystem::path, std::string> settings_path();

// The stored document as JSON text, nothing when none is stored; a file that cannot be read is
// set aside beside it first.
std::expected<storage::KeptDocument, std::string> load_settings_text();

// load_settings' answer: {"settings": <the stored document's text, or null>, "damaged": [<path of
// each file set aside at this launch, oldest first>], "first_frame": <the launcher's first frame as
// the page last stored it, or null>}. The documents' texts are already checked JSON and go in as
// they are.
std::string load_answer(const std::optional<std::string>& settings_text,
                        const std::vector<std::filesystem::path>& set_aside,
                        const std::optional<std::string>& first_frame_text = std::nullopt);

// Written indented, member order as given.
std::expected<void, std::string> save_settings(const nlohmann::ordered_json& document);

}  // namespace pnj::settings
