/*
 * Keeps the first-frame JSON as one file, first-frame.json in the cache folder; every function
 * rebuilds that path, and reads and writes share one byte limit.
 */
#include "catalog/first_frame_file.hpp"

#include <system_error>

#include "base/storage.hpp"

namespace pnj::catalog {

std::expected<std::filesystem::path, std::string> first_frame_path() {
    auto folder = storage::cache_folder();
    // A cache folder that cannot be found passes its error on unchanged.
    if (!folder) return std::unexpected(folder.error());
    return *folder / "first-frame.json";
}

std::optional<std::string> load_first_frame_text() {
    auto text = storage::load_document_text(first_frame_path(), max_first_frame_bytes);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::expected<void, std::string> save_first_frame(const nlohmann::ordered_json& document) {
    return storage::save_document(first_frame_path(), document.dump(), max_first_frame_bytes);
}

void forget_first_frame() {
    const auto path = first_frame_path();
    if (!path) return;
    std::error_code ignored;
    // The error_code overload does not throw, so a file that is already gone, or one that cannot
    // be removed, is passed over without a report.
    std::filesystem::remove(*path, ignored);
}

}  // namespace pnj::catalog
