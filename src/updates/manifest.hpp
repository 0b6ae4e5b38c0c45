#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "updates/semantic_version.hpp"

namespace pnj::updates {

// Where to fetch a file and the base64 text of its minisign signature file.
struct DownloadSource {
    std::string url;
    std::string signature;
};

// A strictly newer version offered by the feed, with the manifest it came in.
struct AvailableUpdate {
    std::string version;
    DownloadSource download;  // the platform entry's, or the manifest's own url and signature
    nlohmann::json manifest;
};

// Reads the feed's manifest the way the update check does: `version`,
// `pub_date`, then `platforms` (or top-level `url` and `signature`). Nothing
// when the version is not strictly newer than `current`. The manifest is kept
// in the update by moving it, never copied.
std::expected<std::optional<AvailableUpdate>, std::string> read_update_manifest(nlohmann::json manifest,
                                                                                const SemanticVersion& current,
                                                                                std::string_view platform_key);

// The same from the feed's answer as text, parsed with the nesting bound first.
std::expected<std::optional<AvailableUpdate>, std::string> read_update_manifest_text(std::string_view text,
                                                                                     const SemanticVersion& current,
                                                                                     std::string_view platform_key);

// The replacement executable for this platform from the manifest's own
// `executables` member; nothing when it is missing, ill-typed or its url is not a valid URL.
std::optional<DownloadSource> replacement_executable(const nlohmann::json& manifest, std::string_view platform_key);

// An absolute URL: a scheme, ":", and for hierarchical schemes "//" and a host;
// no spaces or control characters.
bool is_valid_url(std::string_view text);

}  // namespace pnj::updates
