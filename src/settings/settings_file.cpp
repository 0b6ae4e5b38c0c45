#include "settings/settings_file.hpp"

#include "base/storage.hpp"

namespace pnj::settings {

std::expected<std::filesystem::path, std::string> settings_path() {
    auto folder = storage::config_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "settings.json";
}

std::expected<std::optional<std::string>, std::string> load_settings_text() { return storage::load_document_text(settings_path()); }

std::expected<void, std::string> save_settings(const nlohmann::ordered_json& document) {
    return storage::save_document(settings_path(), document.dump(2));
}

}  // namespace pnj::settings
