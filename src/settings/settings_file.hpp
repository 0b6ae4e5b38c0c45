#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pnj::settings {

std::expected<std::filesystem::path, std::string> settings_path();

// The stored document as JSON text, nothing when none is stored or it cannot be read.
std::expected<std::optional<std::string>, std::string> load_settings_text();

// Written indented, member order as given.
std::expected<void, std::string> save_settings(const nlohmann::ordered_json& document);

}  // namespace pnj::settings
