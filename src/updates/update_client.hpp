#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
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
    long max_redirects = 0;  // 0: a redirect is the answer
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
// `source.signature` with the configured public key and the signature's trusted
// comment names `announced_version`, newer than the running one. The bytes are the
// response body itself, moved out: an executable of up to 512 MiB is held once.
std::expected<std::string, std::string> download_verified(const UpdateClientSettings& settings,
                                                          const DownloadSource& source,
                                                          std::string_view announced_version, const Fetch& fetch);

// Downloaded bytes as the byte view the signature check and the install take.
inline std::span<const std::uint8_t> byte_span(std::string_view bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace pnj::updates
