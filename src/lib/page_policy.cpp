/*
 * Builds what the page is told about the game-data API. A validator accepts only http or https
 * URLs with a plain host, an optional port and a path ending in "/". The content security policy
 * adds that URL's origin to connect-src. The endpoint JSON is written for the page with "<"
 * escaped. The checks keep characters that would end a policy source or directive out of the URL.
 */
#include "lib/page_policy.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

namespace pnj {
namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A name or address a policy source can hold: letters, digits, dots and hyphens.
bool is_plain_host(std::string_view host) {
    if (host.empty()) return false;
    for (const char c : host) {
        if (!is_ascii_alnum(c) && c != '.' && c != '-') return false;
    }
    return true;
}

bool is_port(std::string_view port) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars alone accepts a leading prefix and any value an unsigned holds, so the full
    // length, at most five digits and the range are all checked; "0" and "8080x" fail.
    return !port.empty() && port.size() <= 5 && error == std::errc() && end == port.data() + port.size() && value >= 1 &&
           value <= 65535;
}

// Path characters of a URL, without those that end a policy source or directive (space, ";",
// quotes), start a query or fragment, or mean something else in a page.
bool is_path_character(char c) {
    return is_ascii_alnum(c) || std::string_view("-._~/:@!$&()*+,=").find(c) != std::string_view::npos;
}

std::expected<void, std::string> check_path(std::string_view path) {
    if (path.empty() || path.back() != '/') return std::unexpected(std::string("it does not end in \"/\""));
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A percent sign passes only as a complete escape such as %2F, whose two digits are
        // skipped; a lone % or %zz falls to the next test and fails, since % is not a path
        // character.
        if (path[i] == '%' && i + 2 < path.size() && is_hex_digit(path[i + 1]) && is_hex_digit(path[i + 2])) {
            i += 2;
        } else if (!is_path_character(path[i])) {
            return std::unexpected(std::string("its path holds a character a base URL cannot (at offset ") +
                                   std::to_string(i) + ")");
        }
    }
    return {};
}

}  // namespace

std::string url_origin(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
    const auto authority_start = scheme_end + 3;
    const auto authority_end = url.find_first_of("/?#", authority_start);
    const auto origin = url.substr(0, authority_end);
    return origin.size() > authority_start ? std::string(origin) : std::string();
}

std::string content_security_policy(std::string_view api_base_url) {
    std::string connect = "'self' ipc: http://ipc.localhost";
    // A URL without a usable origin leaves connect-src with only the local sources.
    if (const auto origin = url_origin(api_base_url); !origin.empty()) connect += " " + origin;
    return "default-src 'self' ipc: http://ipc.localhost; connect-src " + connect +
           "; font-src 'self' data:; img-src 'self' data: portrait: http://portrait.localhost; style-src 'self' 'unsafe-inline'";
}

std::expected<std::string, std::string> checked_api_base_url(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else {
        return std::unexpected(std::string("it is not an http or https URL"));
    }
    const auto path_start = rest.find('/');
    const auto authority = rest.substr(0, path_start);
    const auto colon = authority.find(':');
    // With no colon, substr(0, npos) takes the whole authority as the host; a user part with @
    // fails the host test.
    if (!is_plain_host(authority.substr(0, colon)))
        return std::unexpected(std::string("its host is empty or holds more than letters, digits, dots and hyphens"));
    if (colon != std::string_view::npos && !is_port(authority.substr(colon + 1)))
        return std::unexpected(std::string("its port is not a number from 1 to 65535"));
    const auto path = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
    if (auto checked = check_path(path); !checked) return std::unexpected(checked.error());
    return std::string(url);
}

std::string page_endpoints_json(std::string_view api_base_url) {
    // ASCII only, so U+2028 and U+2029 come out as escapes; "<" is escaped by hand.
    const auto text = nlohmann::json{{"apiBaseUrl", std::string(api_base_url)}}.dump(-1, ' ', true,
                                                                                      nlohmann::json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '<') escaped += "\\u003c";
        else escaped += c;
    }
    return escaped;
}

}  // namespace pnj
