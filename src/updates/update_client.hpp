#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "updates/manifest.hpp"

namespace pnj::updates {

struct FetchRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t max_body_bytes = 0;
    std::chrono::milliseconds timeout{0};
};

struct FetchResponse {
    long status = 0;
    std::string body;
};

// One GET; an answer with any status, or a transport error text. Injected so the
// update client runs over the process's HTTP client or over a fake in tests.
using Fetch = std::function<std::expected<FetchResponse, std::string>(const FetchRequest&)>;

struct UpdateClientSettings {
    std::string feed_url;
    std::string public_key;  // base64 text of a minisign public key file
    std::string user_agent;
    std::string current_version;
    std::string platform_key;
};

// Fetches the manifest and reads it; nothing when no strictly newer version is offered.
std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdateClientSettings& settings,
                                                                            const Fetch& fetch);

// Downloads `source.url` and returns its bytes only when they verify against
// `source.signature` with the configured public key.
std::expected<std::vector<std::uint8_t>, std::string> download_verified(const UpdateClientSettings& settings,
                                                                        const DownloadSource& source, const Fetch& fetch);

}  // namespace pnj::updates
