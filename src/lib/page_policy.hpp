#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace pnj {

// "scheme://host[:port]" of a URL; empty when the URL has no authority.
std::string url_origin(std::string_view url);

// The content security policy the page is served with: five directives, the API's origin
// admitted for connections only.
std::string content_security_policy(std::string_view api_base_url);

// A game-data API base URL from outside the build (a development override), or why it is
// refused. Only http(s), a plain host, an optional port and a path ending in "/" pass, so
// its origin is exactly one source of the policy and the page can append paths to it.
std::expected<std::string, std::string> checked_api_base_url(std::string_view url);

// The page's endpoints as one JSON object ({"apiBaseUrl": …}), escaped so that the text can
// stand as an expression inside a script.
std::string page_endpoints_json(std::string_view api_base_url);

}  // namespace pnj
