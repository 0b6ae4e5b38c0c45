#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The process's one HTTP client. A single network thread drives every transfer,
// so waiting on the network never holds a thread; connections are pooled across
// transfers. Redirects are followed only when a request asks for it; otherwise a
// 3xx is returned like any status.
namespace pnj::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// What is known once the response head is in, before any body byte is read.
struct ResponseHead {
    long status = 0;
    std::string content_type;                     // the Content-Type value as sent; empty when absent
    std::optional<std::uint64_t> content_length;  // the exact body length, when announced
    Headers headers;                              // every response header, value trimmed
};

struct HttpResponse {
    long status = 0;
    std::string content_type;
    std::optional<std::uint64_t> content_length;
    Headers headers;
    std::string body;  // empty when the head check chose to skip it
};

enum class BodyPolicy { read, skip };

// Decides from the head whether to read the body; an error ends the transfer
// at once and becomes the transfer's error text.
using HeadCheck = std::function<std::expected<BodyPolicy, std::string>(const ResponseHead&)>;

// A body passing max_bytes ends the transfer with `error` as it is read.
struct BodyLimit {
    std::size_t max_bytes = 0;
    std::string error;
};

struct HttpRequest {
    std::string url;
    Headers headers;                     // extra request headers; a "User-Agent" here replaces the client's
    HeadCheck check_head;                // optional
    std::optional<BodyLimit> body_limit;  // optional; no cap when absent
    std::optional<std::chrono::milliseconds> total_timeout;  // replaces the client's whole-request time-out
    // How many redirects to follow before failing; 0 returns a 3xx as the answer.
    // A followed redirect stays on the web and never downgrades (redirect_protocols).
    long max_redirects = 0;
};

// The protocols a redirect of a request for `url` may lead to, as libcurl's
// NUL-terminated list: from https only https; from http (a development feed)
// http or https.
std::string_view redirect_protocols(std::string_view url);

// A response with any status, or a transport error text (connection refused,
// time-out, a head check's or body limit's error, ...).
using HttpResult = std::expected<HttpResponse, std::string>;

// Runs on the network thread: keep it short and hand file work to a pool.
using HttpCallback = std::function<void(HttpResult)>;

struct ClientOptions {
    std::string user_agent;
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{20'000};  // sending, waiting and reading the body
};

// "PNJVeltra/<version> (<maker host>)", 10 s to connect, 20 s in all.
ClientOptions default_client_options();

class HttpClient {
public:
    explicit HttpClient(ClientOptions options);
    // Transfers still running are answered with the error "HTTP client stopped".
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; `done` is called exactly once, on the network thread.
    void get(HttpRequest request, HttpCallback done);

    // Blocks the calling thread until the GET ends. For worker threads only,
    // never from inside an HttpCallback.
    HttpResult get_sync(HttpRequest request);

private:
    bool on_network_thread() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide client with default_client_options(), created on first use
// and kept until the process ends.
HttpClient& shared_http_client();

}  // namespace pnj::net
