#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pnj::catalog {

// The real catalog is about 1.2 MB for some 4,000 NPCs. A file past this is not read (it is
// fetched again), so a runaway file never reaches the page, whose parse takes several times its size.
inline constexpr std::uintmax_t max_stored_bytes = 16 * 1024 * 1024;

std::expected<std::filesystem::path, std::string> catalog_path();

// The stored catalog as JSON text, checked to be JSON without building it; nothing when
// none is stored or it cannot be read, larger files unread.
std::expected<std::optional<std::string>, std::string> load_catalog_text();

// Written compact, member order as given.
std::expected<void, std::string> save_catalog(const nlohmann::ordered_json& document);

// Stores a catalog given as its JSON text, already checked to be one JSON value, as it is.
std::expected<void, std::string> save_catalog_text(std::string_view json_text);

}  // namespace pnj::catalog
