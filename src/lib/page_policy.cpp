#include "lib/page_policy.hpp"

namespace pnj {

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
    if (const auto origin = url_origin(api_base_url); !origin.empty()) connect += " " + origin;
    return "default-src 'self' ipc: http://ipc.localhost; connect-src " + connect +
           "; font-src 'self' data:; img-src 'self' data: portrait: http://portrait.localhost; style-src 'self' 'unsafe-inline'";
}

}  // namespace pnj
