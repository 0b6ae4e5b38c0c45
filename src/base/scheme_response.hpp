#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pnj {

// One answer to a request on a custom URI scheme, built by portable code and
// delivered to the web view by the platform layer.
struct SchemeResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

}  // namespace pnj
