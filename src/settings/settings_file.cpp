/*
 * Finds the settings document in the config folder, loads and saves it through the storage helpers
 * under the max_stored_bytes cap, and builds the JSON answer returned on load. Load and save both
 * hand storage the expected path from settings_path() unchecked, so a failed folder lookup is
 * passed on rather than handled here.
 */
#include "settings/settings_file.hpp"

namespace pnj::settings {

std::expected<std::filesystem::path, std::string> settings_path() {
    auto folder = storage::config_folder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "settings.json";
}

std::expected<storage::KeptDocument, std::string> load_settings_text() {
    return storage::load_kept_document(settings_path(), max_stored_bytes);
}

std::string load_answer(const std::optional<std::string>& settings_text,
                        const std::vector<std::filesystem::path>& set_aside,
                        const std::optional<std::string>& first_frame_text) {
    // The answer is joined as text rather than built as a JSON value, so the stored texts go in
    // without being parsed again. For example, no settings, one set-aside path and no frame give
    // {"settings":null,"damaged":["<path>"],"first_frame":null}.
    std::string answer = "{\"settings\":";
    answer += settings_text ? *settings_text : "null";
    answer += ",\"damaged\":[";
    for (std::size_t i = 0; i < set_aside.size(); ++i) {
        if (i > 0) answer += ',';
        // A folder's name need not be UTF-8; its stray bytes are shown as U+FFFD.
        answer += nlohmann::json(set_aside[i].string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    answer += "],\"first_frame\":";
    answer += first_frame_text ? *first_frame_text : "null";
    answer += '}';
    return answer;
}

std::expected<void, std::string> save_settings(const nlohmann::ordered_json& document) {
    return storage::save_document(settings_path(), document.dump(2), max_stored_bytes);
}

}  // namespace pnj::settings
