/*
 * Adapts the net HTTP client to the update client's Fetch: each FetchRequest becomes one
 * synchronous request with an optional body limit and timeout, and the reply is reduced to status
 * and body.
 */
#include "updates/http_fetch.hpp"

namespace pnj::updates {

Fetch http_fetch(net::HttpClient& client) {
    // The lambda holds client by reference, so the client must outlive the returned Fetch.
    return [&client](const FetchRequest& request) -> std::expected<FetchResponse, std::string> {
        net::HttpRequest http_request{.url = request.url, .headers = request.headers, .max_redirects = request.max_redirects};
        // A zero limit or zero timeout leaves the client's own default in place.
        if (request.max_body_bytes > 0) {
            http_request.body_limit = net::BodyLimit{request.max_body_bytes, "the answer from " + request.url + " is too large"};
        }
        if (request.timeout.count() > 0) {
            http_request.total_timeout = request.timeout;
        }
        auto response = client.get_sync(std::move(http_request));
        if (!response) {
            return std::unexpected(std::move(response.error()));
        }
        return FetchResponse{response->status, std::move(response->body)};
    };
}

Fetch shared_http_fetch() {
    // The client is created on the first request, not when the task starts.
    return [](const FetchRequest& request) { return http_fetch(net::shared_http_client())(request); };
}

}  // namespace pnj::updates
