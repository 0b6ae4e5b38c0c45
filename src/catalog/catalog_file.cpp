/*
 * Keeps the catalog as catalog.json in the cache folder, routing each load and save through the
 * storage helpers with the 16 MiB cap. A damaged, unreadable or oversized file therefore reads as
 * nothing, with no copy set aside.
 */
#include "catalog/catalog_file.hpp"

#include "base/storage.hpp"

namespace pnj::catalog {

std::expected<std::filesystem::path, std::string> catalog_path() {
    auto folder = storage::cache_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "catalog.json";
}

std::expected<std::optional<std::string>, std::string> load_catalog_text() { return storage::load_document_text(catalog_path(), max_stored_bytes); }

std::expected<void, std::string> save_catalog(const nlohmann::ordered_json& document) {
    return storage::save_document(catalog_path(), document.dump(), max_stored_bytes);
}

std::expected<void, std::string> save_catalog_text(std::string_view json_text) {
    return storage::save_document(catalog_path(), json_text, max_stored_bytes);
}

}  // namespace pnj::catalog
