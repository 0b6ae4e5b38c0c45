#include "updates/update_client.hpp"

#include "updates/minisign.hpp"

namespace pnj::updates {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t manifest_max_bytes = 1 << 20;
constexpr std::size_t executable_max_bytes = std::size_t{512} << 20;
constexpr auto manifest_timeout = std::chrono::milliseconds(30s);
constexpr auto executable_timeout = std::chrono::milliseconds(15min);

bool is_success(long status) { return status >= 200 && status <= 299; }

bool is_http_url(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return false;
    }
    std::string scheme(url.substr(0, scheme_end));
    for (char& c : scheme) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::expected<std::optional<AvailableUpdate>, std::string> check_for_update(const UpdateClientSettings& settings,
                                                                            const Fetch& fetch) {
    const auto current = parse_semantic_version(settings.current_version);
    if (!current) {
        return std::unexpected("the running version \"" + settings.current_version + "\" is invalid: " + current.error());
    }
    const auto response = fetch(FetchRequest{
        .url = settings.feed_url,
        .headers = {{"User-Agent", settings.user_agent}, {"Accept", "application/json"}},
        .max_body_bytes = manifest_max_bytes,
        .timeout = manifest_timeout,
    });
    if (!response) {
        return std::unexpected(response.error());
    }
    if (response->status == 204) {  // the feed's way of saying "nothing new"
        return std::optional<AvailableUpdate>{};
    }
    if (!is_success(response->status)) {
        return std::unexpected("Update check failed with status: " + std::to_string(response->status));
    }
    const auto manifest = nlohmann::json::parse(response->body, nullptr, false);
    if (manifest.is_discarded()) {
        return std::unexpected(std::string("the updater response is not valid JSON"));
    }
    return read_update_manifest(manifest, *current, settings.platform_key);
}

std::expected<std::vector<std::uint8_t>, std::string> download_verified(const UpdateClientSettings& settings,
                                                                        const DownloadSource& source, const Fetch& fetch) {
    // Only plain web downloads: a manifest must never point the client at local files or other protocols.
    if (!is_http_url(source.url)) {
        return std::unexpected("unsupported download URL: " + source.url);
    }
    const auto response = fetch(FetchRequest{
        .url = source.url,
        .headers = {{"User-Agent", settings.user_agent}, {"Accept", "application/octet-stream"}},
        .max_body_bytes = executable_max_bytes,
        .timeout = executable_timeout,
    });
    if (!response) {
        return std::unexpected(response.error());
    }
    if (!is_success(response->status)) {
        return std::unexpected("Download request failed with status: " + std::to_string(response->status));
    }
    std::vector<std::uint8_t> bytes(response->body.begin(), response->body.end());
    if (const auto verified = verify_minisign(bytes, source.signature, settings.public_key); !verified) {
        return std::unexpected(verified.error());
    }
    return bytes;
}

}  // namespace pnj::updates
