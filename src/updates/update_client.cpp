#include "updates/update_client.hpp"

#include "base/ascii_text.hpp"
#include "updates/minisign.hpp"
#include "updates/signed_version.hpp"

namespace pnj::updates {
namespace {

using namespace std::chrono_literals;

// The media type one kind of download asks for, how large and how long it may be,
// and how many redirects it follows.
struct TransferLimits {
    std::string_view accept;
    std::size_t max_body_bytes;
    std::chrono::milliseconds timeout;
    long max_redirects;
};

// Release hosts commonly answer with a redirect to a storage or mirror host.
constexpr long update_redirects = 5;
constexpr TransferLimits manifest_transfer{"application/json", 1 << 20, 30s, update_redirects};
constexpr TransferLimits executable_transfer{"application/octet-stream", std::size_t{512} << 20, 15min, update_redirects};

FetchRequest request_for(const UpdateClientSettings& settings, std::string url, const TransferLimits& limits) {
    return FetchRequest{
        .url = std::move(url),
        .headers = {{"User-Agent", settings.user_agent}, {"Accept", std::string(limits.accept)}},
        .max_body_bytes = limits.max_body_bytes,
        .timeout = limits.timeout,
        .max_redirects = limits.max_redirects,
    };
}

bool is_success(long status) { return status >= 200 && status <= 299; }

bool is_http_url(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return false;
    }
    const auto scheme = url.substr(0, scheme_end);
    return equals_ignoring_ascii_case(scheme, "http") || equals_ignoring_ascii_case(scheme, "https");
}

}  // namespace

std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdateClientSettings& settings,
                                                                            const Fetch& fetch) {
    const auto current = parse_semantic_version(settings.current_version);
    if (!current) {
        return std::unexpected("the running version \"" + settings.current_version + "\" is invalid: " + current.error());
    }
    const auto response = fetch(request_for(settings, settings.feed_url, manifest_transfer));
    if (!response) {
        return std::unexpected(response.error());
    }
    if (response->status == 204) {  // the feed's way of saying "nothing new"
        return std::optional<AvailableUpdate>{};
    }
    if (!is_success(response->status)) {
        return std::unexpected("Update check failed with status: " + std::to_string(response->status));
    }
    return read_update_manifest_text(response->body, *current, settings.platform_key);
}

std::expected<std::string, std::string> download_verified(const UpdateClientSettings& settings,
                                                          const DownloadSource& source,
                                                          std::string_view announced_version, const Fetch& fetch) {
    // Only plain web downloads: a manifest must never point the client at local files or other protocols.
    if (!is_http_url(source.url)) {
        return std::unexpected("unsupported download URL: " + source.url);
    }
    auto response = fetch(request_for(settings, source.url, executable_transfer));
    if (!response) {
        return std::unexpected(std::move(response.error()));
    }
    if (!is_success(response->status)) {
        return std::unexpected("Download request failed with status: " + std::to_string(response->status));
    }
    const auto signature = verify_minisign(byte_span(response->body), source.signature, settings.public_key);
    if (!signature) {
        return std::unexpected(signature.error());
    }
    // Read only now: the trusted comment is authentic once its global signature verified.
    if (const auto bound = check_signed_version(signature->trusted_comment, announced_version, settings.current_version);
        !bound) {
        return std::unexpected(bound.error());
    }
    return std::move(response->body);
}

}  // namespace pnj::updates
