#pragma once
#include <string>
#include <string_view>

namespace pnj {

// "scheme://host[:port]" of a URL; empty when the URL has no authority.
std::string url_origin(std::string_view url);

// The content security policy the page is served with: five directives, the API's origin
// admitted for connections only.
std::string content_security_policy(std::string_view api_base_url);

}  // namespace pnj
