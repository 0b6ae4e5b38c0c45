/*
 * Runs one HTTP GET for a portrait picture, attaching the head check and the body size cap from
 * the portrait rules, and turns the client's result into an ImageResult: an error text, bytes, or
 * an empty optional for a 404.
 */
#include "portraits/fetch_image.hpp"

#include "portraits/portrait_rules.hpp"

namespace pnj::portraits {

void fetch_image(net::HttpClient& client, net::HttpRequest request, std::function<void(ImageResult)> done) {
    request.check_head = judge_picture_head;
    request.body_limit = net::BodyLimit{.max_bytes = max_picture_bytes, .error = picture_too_large_error()};
    client.get(std::move(request), [done = std::move(done)](net::HttpResult result) {
        if (!result) {
            done(std::unexpected(std::move(result.error())));
        } else if (result->status == 404) {
            // The head check skips the body on 404, so this is reported as "no picture" rather
            // than as a failure.
            done(std::optional<std::string>{});
        } else {
            done(std::optional<std::string>(std::move(result->body)));
        }
    });
}

}  // namespace pnj::portraits
