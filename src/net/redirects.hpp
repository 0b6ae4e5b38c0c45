#pragma once
#include <expected>
#include <string>
#include <string_view>

// The redirect rules for a client that follows redirects itself.
namespace pnj::net {

// The absolute URL a Location value names, read against the URL that answered
// (an absolute URL, "//host/…", "/path", "?query" or a relative path).
std::string resolve_location(std::string_view base, std::string_view location);

// Whether a request first sent to `original_url` may be redirected to `target`
// (see redirect_protocols); the error names the refused scheme.
std::expected<void, std::string> check_redirect_target(std::string_view original_url, std::string_view target);

// The scheme of a URL in lower case; empty when it has none.
std::string url_scheme(std::string_view url);

}  // namespace pnj::net
