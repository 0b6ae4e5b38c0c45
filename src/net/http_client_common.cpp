/*
 * The parts of the HTTP client that do not depend on the platform: URL scheme parsing, the
 * redirect protocol rule, resolving a Location against the URL it came from, the default options,
 * get_sync and the shared client. The WinHTTP client calls resolve_location and
 * check_redirect_target for each hop it follows itself, while the libcurl client hands
 * redirect_protocols to libcurl.
 */
#include "net/http_client.hpp"
#include "net/redirects.hpp"

#include "base/ascii_text.hpp"

#include <pnj/build_config.hpp>

#include <algorithm>
#include <future>

namespace pnj::net {

std::string_view redirect_protocols(std::string_view url) {
    return url_scheme(url) == "https" ? "https" : "http,https";
}

std::string url_scheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return {};
    }
    const auto scheme = url.substr(0, colon);
    const bool well_formed = std::ranges::all_of(scheme, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    const bool starts_with_letter = (scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z');
    return well_formed && starts_with_letter ? to_lower_ascii(scheme) : std::string();
}

namespace {

// "scheme://authority" of an absolute URL.
std::string_view origin_of(std::string_view url) {
    const auto authority = url.find("//");
    if (authority == std::string_view::npos) {
        // With no authority, the origin runs up to and including the first colon, or is empty when
        // there is none, because npos + 1 wraps to 0.
        return url.substr(0, url.find(':') + 1);
    }
    return url.substr(0, url.find_first_of("/?#", authority + 2));
}

// Removes "." and ".." segments from an absolute path, as a browser does.
std::string without_dot_segments(std::string_view path) {
    std::string out;
    while (!path.empty()) {
        // Each segment keeps its leading slash. Example: "/a/b/../c" splits into /a, /b, /.. and
        // /c and yields "/a/c".
        const auto next = path.find('/', 1);
        const auto segment = path.substr(0, next);
        path.remove_prefix(next == std::string_view::npos ? path.size() : next);
        if (segment == "/." || segment == "/..") {
            if (segment == "/..") {
                out.erase(out.empty() ? 0 : out.rfind('/'));
            }
            if (path.empty()) {
                out += '/';
            }
            continue;
        }
        out += segment;
    }
    return out.empty() ? "/" : out;
}

}  // namespace

std::string resolve_location(std::string_view base, std::string_view location) {
    location = trim_ascii_whitespace(location);
    // A reference with its own scheme is already absolute and is returned as is, apart from
    // trimming.
    if (!url_scheme(location).empty()) {
        return std::string(location);
    }
    if (location.starts_with("//")) {
        return url_scheme(base) + ":" + std::string(location);
    }
    const auto origin = origin_of(base);
    const auto base_rest = base.substr(origin.size());
    const auto base_path = base_rest.substr(0, base_rest.find_first_of("?#"));
    if (location.empty() || location.starts_with('#')) {
        return std::string(base.substr(0, base.find('#')));
    }
    if (location.starts_with('?')) {
        return std::string(origin) + std::string(base_path.empty() ? "/" : base_path) + std::string(location);
    }
    const auto reference_path = location.substr(0, location.find_first_of("?#"));
    const auto reference_rest = location.substr(reference_path.size());
    std::string path;
    if (location.starts_with('/')) {
        path = reference_path;
    } else {
        const auto directory = base_path.substr(0, base_path.rfind('/') == std::string_view::npos ? 0 : base_path.rfind('/') + 1);
        path = std::string(directory.empty() ? "/" : directory) + std::string(reference_path);
    }
    return std::string(origin) + without_dot_segments(path) + std::string(reference_rest);
}

std::expected<void, std::string> check_redirect_target(std::string_view original_url, std::string_view target) {
    const auto scheme = url_scheme(target);
    auto allowed = redirect_protocols(original_url);
    bool listed = false;
    while (!allowed.empty() && !listed) {
        const auto comma = allowed.find(',');
        listed = !scheme.empty() && allowed.substr(0, comma) == scheme;
        allowed.remove_prefix(comma == std::string_view::npos ? allowed.size() : comma + 1);
    }
    if (!listed) {
        return std::unexpected("Protocol \"" + (scheme.empty() ? std::string(target) : scheme) +
                               "\" not allowed for a redirect from " + url_scheme(original_url));
    }
    return {};
}

ClientOptions default_client_options() {
    // Only the agent is set; both time-outs keep ClientOptions' defaults of 10 s to connect and 20
    // s in all.
    return ClientOptions{
        .user_agent = "PNJVeltra/" + std::string(build_config::version) + " (" +
                      std::string(build_config::maker_host) + ")",
    };
}

HttpResult HttpClient::get_sync(HttpRequest request) {
    // Waiting here would block the very thread that must call the callback, so the call is
    // answered with an error instead.
    if (on_network_thread()) {
        return std::unexpected(std::string("get_sync cannot wait on the network thread"));
    }
    std::promise<HttpResult> answer;
    auto future = answer.get_future();
    get(std::move(request), [&answer](HttpResult result) { answer.set_value(std::move(result)); });
    return future.get();
}

HttpClient& shared_http_client() {
    // Never destroyed: detached portrait and update work may outlive main().
    static auto* client = new HttpClient(default_client_options());
    return *client;
}

}  // namespace pnj::net
