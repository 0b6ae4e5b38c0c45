#pragma once
#include "net/http_client.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How every HTTP client of the process turns a response's head and body bytes
// into an HttpResult: header parsing, the head check, the body limit and the
// drain of a skipped body. The transport only feeds it.
namespace pnj::net {

inline constexpr std::string_view stopped_error = "HTTP client stopped";

class ResponseReader {
public:
    explicit ResponseReader(const HttpRequest& request) : request_(request) {}

    // One line of the head as received, status line included; a status line starts
    // a new head (after an interim 1xx answer or a followed redirect).
    void add_head_line(std::string_view line);
    // Every line of a head given as one block of CRLF- or LF-separated lines.
    void add_head_block(std::string_view block);

    // Runs the request's head check once; false when it ended the transfer.
    bool check_head_once();
    // Takes body bytes; false ends the transfer (a failure, or a skipped body
    // too long to drain, which still completes with an empty body).
    bool accept_body(const char* data, std::size_t size);

    const ResponseHead& head() const { return head_; }
    bool cut_after_skip() const { return cut_after_skip_; }
    const std::optional<std::string>& failure() const { return failure_; }

    // The response once the transfer ended well (or a skipped body was cut off).
    HttpResult response();

private:
    const HttpRequest& request_;
    ResponseHead head_;
    bool head_checked_ = false;
    BodyPolicy policy_ = BodyPolicy::read;
    std::size_t skipped_bytes_ = 0;
    bool cut_after_skip_ = false;
    std::optional<std::string> failure_;
    std::string body_;
};

std::optional<std::string_view> header_value(const Headers& headers, std::string_view name);

}  // namespace pnj::net
