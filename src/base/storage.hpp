#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pnj::storage {

// Whether a stored document's text (byte order mark already removed) can be handed back:
// exactly one JSON value, valid UTF-8 in its strings, nested no deeper than the bound.
bool is_readable_json(std::string_view text);

// The whole file as text when it holds exactly one valid JSON value; nothing when it is
// missing, unreadable, not UTF-8 or not JSON. The text is returned as stored, unparsed.
std::optional<std::string> read_json_text_optional(const std::filesystem::path& path);

// Writes `bytes` to a temporary sibling, flushes it to disk and renames it over `path`,
// so the target always holds either the previous or the new complete document.
// Writes of one path are serialised within the process.
std::expected<void, std::string> write_json_atomic(const std::filesystem::path& path, std::string_view bytes);

// "settings.json" -> "settings.json.tmp"; a name without an extension gets ".json.tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// The application's configuration and cache folders.
std::expected<std::filesystem::path, std::string> config_folder();
std::expected<std::filesystem::path, std::string> cache_folder();

// A document at a resolved path: a path error rejects, a damaged file reads as nothing.
std::expected<std::optional<std::string>, std::string> load_document_text(
    const std::expected<std::filesystem::path, std::string>& path);
std::expected<void, std::string> save_document(const std::expected<std::filesystem::path, std::string>& path,
                                               std::string_view bytes);

}  // namespace pnj::storage
