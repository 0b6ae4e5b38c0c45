#pragma once
#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pnj::storage {

// Whether a stored document's text (byte order mark already removed) can be handed back:
// exactly one JSON value, valid UTF-8 in its strings, nested no deeper than the bound.
bool is_readable_json(std::string_view text);

// A stored document's JSON text, or nothing when the file is missing; the error says why a file
// that is there cannot be handed back (over `max_bytes`, unreadable, not JSON, nested too deep).
// The size is checked before anything is read. Bytes that are not UTF-8 read as U+FFFD and a
// byte order mark is dropped; otherwise the text is returned as stored, unparsed.
std::expected<std::optional<std::string>, std::string> read_stored_json(const std::filesystem::path& path,
                                                                        std::uintmax_t max_bytes);

// The same, with a damaged file read as nothing.
std::optional<std::string> read_json_text_optional(const std::filesystem::path& path, std::uintmax_t max_bytes);

// Writes `bytes` to a temporary sibling, flushes it to disk and renames it over `path`,
// so the target always holds either the previous or the new complete document. A failed write
// removes its temporary file, which on a full disk holds the last free space.
// Writes of one path are serialised within the process.
std::expected<void, std::string> write_json_atomic(const std::filesystem::path& path, std::string_view bytes);

// "settings.json" -> "settings.json.tmp"; a name without an extension gets ".json.tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

// Damaged documents are set aside, never overwritten: the user's profiles may still be read out
// of one by hand. At most this many copies of one document are kept.
inline constexpr std::size_t damaged_copies_kept = 3;

// "20240131-235959": the local time a damaged copy is named after.
std::string damaged_copy_stamp(std::time_t when);

// "settings.json" -> "settings.damaged-<stamp>.json", or with "-2", "-3"... before ".json" for
// the first name `taken` does not hold.
std::string damaged_copy_name(const std::filesystem::path& document, std::string_view stamp,
                              const std::vector<std::string>& taken);

// Of the names in a folder, the damaged copies of `document` beyond the newest `keep`, oldest first.
std::vector<std::string> damaged_copies_beyond(const std::filesystem::path& document, std::vector<std::string> names,
                                               std::size_t keep);

// Moves a damaged document to its damaged-copy name in the same folder (a rename needs no free
// space and cannot leave half a copy), then deletes the oldest copies beyond the kept number.
// Gives the copy's path.
std::expected<std::filesystem::path, std::string> set_aside_damaged(const std::filesystem::path& document,
                                                                    std::time_t when);

// The application's configuration and cache folders.
std::expected<std::filesystem::path, std::string> config_folder();
std::expected<std::filesystem::path, std::string> cache_folder();

// A user's document as loaded: its text, or nothing with the copy a damaged file was moved to.
struct KeptDocument {
    std::optional<std::string> text;
    std::optional<std::filesystem::path> set_aside;
};

// A document the user made (settings): a path error rejects; a damaged file is set aside and
// reads as nothing, so whatever is saved next cannot replace the only copy.
std::expected<KeptDocument, std::string> load_kept_document(const std::expected<std::filesystem::path, std::string>& path,
                                                            std::uintmax_t max_bytes);

// A cached document (the catalog): a path error rejects; a damaged file reads as nothing and is
// fetched again.
std::expected<std::optional<std::string>, std::string> load_document_text(
    const std::expected<std::filesystem::path, std::string>& path, std::uintmax_t max_bytes);

// A path error or bytes over `max_bytes` refuse the save; otherwise write_json_atomic.
std::expected<void, std::string> save_document(const std::expected<std::filesystem::path, std::string>& path,
                                               std::string_view bytes, std::uintmax_t max_bytes);

// "4 MiB", "64 KiB" or a number of bytes: how a size limit is named in error texts.
std::string size_text(std::uintmax_t bytes);

}  // namespace pnj::storage
