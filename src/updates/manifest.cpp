/*
 * Reads an updater manifest into an AvailableUpdate when its version is newer than the running
 * one, checking each required field and its type and giving errors in a fixed wording. Text first
 * passes a nesting-depth check, is parsed without exceptions, then goes to read_update_manifest.
 * The download comes from this platform's entry under "platforms" or from top-level url and
 * signature. replacement_executable reads the "executables" entry on its own and checks its URL
 * with is_valid_url.
 */
#include "updates/manifest.hpp"

#include <algorithm>
#include <array>

#include "base/ascii_text.hpp"
#include "base/json_read.hpp"
#include "updates/rfc3339.hpp"

namespace pnj::updates {
namespace {

using json = nlohmann::json;

std::string not_set(std::string_view field) {
    return "the `" + std::string(field) + "` field was not set on the updater response";
}

std::string invalid_value(std::string_view field, std::string_view reason) {
    return "invalid value for `" + std::string(field) + "`: " + std::string(reason);
}

const json* member(const json& object, std::string_view name) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    // A member present but null counts as absent, so "url": null reports "not set" rather than a
    // wrong type.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::expected<std::string, std::string> required_text(const json& object, std::string_view name) {
    const json* value = member(object, name);
    if (value == nullptr) {
        return std::unexpected(not_set(name));
    }
    if (!value->is_string()) {
        return std::unexpected(invalid_value(name, "expected a text"));
    }
    return value->get<std::string>();
}

std::expected<DownloadSource, std::string> read_download_source(const json& object) {
    auto url = required_text(object, "url");
    if (!url) {
        return std::unexpected(url.error());
    }
    auto signature = required_text(object, "signature");
    if (!signature) {
        return std::unexpected(signature.error());
    }
    return DownloadSource{std::move(*url), std::move(*signature)};
}

std::expected<DownloadSource, std::string> read_default_download(const json& manifest, std::string_view platform_key) {
    const json* platforms = member(manifest, "platforms");
    if (platforms == nullptr) {
        // Without "platforms", the manifest itself must carry url and signature; with it, only
        // this platform's entry is read.
        return read_download_source(manifest);
    }
    if (!platforms->is_object()) {
        return std::unexpected(invalid_value("platforms", "expected an object"));
    }
    // The platform entry is replaced by the `executables` entry before any
    // download, so a feed that lists only other platforms is still a valid answer.
    const json* entry = member(*platforms, platform_key);
    if (entry == nullptr) {
        return DownloadSource{};
    }
    return read_download_source(*entry);
}

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::expected<std::optional<AvailableUpdate>, std::string> read_update_manifest(json manifest,
                                                                                const SemanticVersion& current,
                                                                                std::string_view platform_key) {
    if (!manifest.is_object()) {
        return std::unexpected(std::string("the updater response is not a JSON object"));
    }
    auto version_text = required_text(manifest, "version");
    if (!version_text) {
        return std::unexpected(version_text.error());
    }
    const auto version = parse_semantic_version(*version_text);
    if (!version) {
        return std::unexpected(invalid_value("version", "\"" + *version_text + "\": " + version.error()));
    }
    // pub_date is optional, but when present it must be an RFC 3339 text; it is only checked.
    if (const json* pub_date = member(manifest, "pub_date"); pub_date != nullptr) {
        if (!pub_date->is_string()) {
            return std::unexpected(invalid_value("pub_date", "expected a text"));
        }
        const auto text = pub_date->get<std::string>();
        if (const auto valid = validate_rfc3339_date_time(text); !valid) {
            return std::unexpected(invalid_value("pub_date", "\"" + text + "\": " + valid.error()));
        }
    }
    auto download = read_default_download(manifest, platform_key);
    if (!download) {
        return std::unexpected(download.error());
    }
    // Every check runs before the comparison, so a malformed manifest is an error even when it
    // offers nothing newer. A version that is not newer gives an empty optional, not an error.
    if (!is_newer(*version, current)) {
        return std::optional<AvailableUpdate>{};
    }
    return AvailableUpdate{std::move(*version_text), std::move(*download), std::move(manifest)};
}

std::optional<DownloadSource> replacement_executable(const json& manifest, std::string_view platform_key) {
    const json* executables = member(manifest, "executables");
    if (executables == nullptr || !executables->is_object()) {
        return std::nullopt;
    }
    const json* entry = member(*executables, platform_key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    const json* url = member(*entry, "url");
    const json* signature = member(*entry, "signature");
    // Here any missing or mistyped field gives nullopt rather than an error, so a bad entry just
    // means no replacement.
    if (url == nullptr || signature == nullptr || !url->is_string() || !signature->is_string()) {
        return std::nullopt;
    }
    auto source = DownloadSource{url->get<std::string>(), signature->get<std::string>()};
    if (!is_valid_url(source.url)) {
        return std::nullopt;
    }
    return source;
}

bool is_valid_url(std::string_view text) {
    // Rejects spaces, control characters and DEL anywhere in the text. Bytes 0x80 and above pass.
    if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return false;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text.front()) ||
        !std::ranges::all_of(text.substr(0, colon), is_scheme_char)) {
        return false;
    }
    static constexpr std::array<std::string_view, 6> hierarchical = {"http", "https", "ftp", "ws", "wss", "file"};
    const auto scheme = to_lower_ascii(text.substr(0, colon));
    const auto rest = text.substr(colon + 1);
    if (std::ranges::find(hierarchical, scheme) == hierarchical.end()) {
        // Schemes outside the list need only something after the colon: "mailto:a" passes,
        // "mailto:" fails.
        return !rest.empty();
    }
    if (!rest.starts_with("//")) {
        return false;
    }
    // The authority runs from after "//" to the first '/', '?' or '#'. When none is found, npos
    // minus 2 is still huge, so substr takes the rest.
    const auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const auto host = authority.substr(authority.find('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    return scheme == "file" || (!host.empty() && !host.starts_with(':'));
}

std::expected<std::optional<AvailableUpdate>, std::string> read_update_manifest_text(std::string_view text,
                                                                                     const SemanticVersion& current,
                                                                                     std::string_view platform_key) {
    // Depth is checked on the raw text before parsing, so an over-nested answer is refused without
    // being built.
    if (!json_nesting_within(text)) {
        return std::unexpected("the updater response nests deeper than " + std::to_string(max_json_depth) + " levels");
    }
    // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
    auto manifest = nlohmann::json::parse(text, nullptr, false);
    if (manifest.is_discarded()) {
        return std::unexpected(std::string("the updater response is not valid JSON"));
    }
    return read_update_manifest(std::move(manifest), current, platform_key);
}

}  // namespace pnj::updates
