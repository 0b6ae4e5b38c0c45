#pragma once
#include "net/http_client.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace pnj::portraits {

// A picture's bytes, nothing when the source has none (404), or an error text.
using ImageResult = std::expected<std::optional<std::string>, std::string>;

// One GET for a picture. Status, type and announced size are judged before the
// body is read; the body is capped while it is read. `done` runs on the
// network thread, exactly once.
void fetch_image(net::HttpClient& client, net::HttpRequest request, std::function<void(ImageResult)> done);

}  // namespace pnj::portraits
