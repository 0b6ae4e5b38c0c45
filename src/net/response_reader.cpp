/*
 * Turns the lines of an HTTP response head and the body bytes a transport hands over into one
 * result. Head lines become a status and an ordered list of headers. The first body chunk, or the
 * final response() call, runs check_head_once: it fills the content type and length and asks the
 * request's head check for a body policy. Body bytes are then counted and dropped under the skip
 * policy, or appended under the request's body limit. Any failure recorded on the way becomes the
 * error of response(), which moves headers and body out and so is meant to be called once, at the
 * end.
 */
#include "net/response_reader.hpp"

#include "base/ascii_text.hpp"

#include <charconv>

namespace pnj::net {

namespace {

// A body skipped by a head check is drained up to this size so the connection
// can be reused; a longer one is cut off instead.
constexpr std::size_t skipped_body_drain = 64 * 1024;

// Accepts only a string made entirely of decimal digits that fits in 64 bits: "12" gives 12, while
// "", "12 ", "+1", "-1" or an overflowing value give nothing.
std::optional<std::uint64_t> parse_length(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "HTTP/1.1 404 Not Found" -> 404
std::optional<long> parse_status_line(std::string_view line) {
    if (!line.starts_with("HTTP/")) {
        return std::nullopt;
    }
    // The status code is the number after the first space. Anything after its digits, such as the
    // reason phrase, is ignored, but a line with no digits there is not taken as a status line.
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const auto rest = line.substr(space + 1);
    long status = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), status);
    if (error != std::errc{} || end == rest.data()) {
        return std::nullopt;
    }
    return status;
}

}  // namespace

// Names match without regard to ASCII case and the first match wins, so of two Set-Cookie lines
// only the first is returned.
std::optional<std::string_view> header_value(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equals_ignoring_ascii_case(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

void ResponseReader::add_head_line(std::string_view line) {
    line = trim_ascii_whitespace(line);
    if (auto status = parse_status_line(line)) {
        head_ = ResponseHead{.status = *status};
        return;
    }
    // Lines without a colon, such as the empty line that ends a head, are dropped. Only the first
    // colon splits, so a value may itself contain colons.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    head_.headers.emplace_back(std::string(trim_ascii_whitespace(line.substr(0, colon))),
                               std::string(trim_ascii_whitespace(line.substr(colon + 1))));
}

void ResponseReader::add_head_block(std::string_view block) {
    while (!block.empty()) {
        const auto end = block.find('\n');
        add_head_line(block.substr(0, end));
        // With no newline left, the rest of the block is its last line. A carriage return before
        // each newline is left for the trimming in add_head_line.
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    }
}

bool ResponseReader::check_head_once() {
    // Later calls report the first outcome without calling the request's check again.
    if (head_checked_) {
        return !failure_;
    }
    head_checked_ = true;
    head_.content_type = std::string(header_value(head_.headers, "Content-Type").value_or(""));
    // A length beside a transfer coding does not describe the body.
    if (!header_value(head_.headers, "Transfer-Encoding")) {
        if (auto length = header_value(head_.headers, "Content-Length")) {
            head_.content_length = parse_length(*length);
        }
    }
    if (!request_.check_head) {
        return true;
    }
    auto verdict = request_.check_head(head_);
    if (!verdict) {
        failure_ = std::move(verdict.error());
        return false;
    }
    policy_ = *verdict;
    return true;
}

bool ResponseReader::accept_body(const char* data, std::size_t size) {
    if (!check_head_once()) {
        return false;
    }
    if (policy_ == BodyPolicy::skip) {
        skipped_bytes_ += size;
        // Example: with the 64 KiB drain cap, chunks of 40000 and 30000 bytes make 70000 skipped
        // bytes, so the second call returns false. response() still succeeds with an empty body,
        // because no failure was recorded.
        cut_after_skip_ = skipped_bytes_ > skipped_body_drain;
        return !cut_after_skip_;
    }
    // The cap counts bytes as received: a body of exactly max_bytes passes, and one more byte
    // fails with the request's own error text.
    if (request_.body_limit && body_.size() + size > request_.body_limit->max_bytes) {
        failure_ = request_.body_limit->error;
        return false;
    }
    // An announced length within the cap is taken at its word, so a large body
    // is never held twice while its buffer grows.
    if (body_.empty() && request_.body_limit && head_.content_length &&
        *head_.content_length <= request_.body_limit->max_bytes) {
        body_.reserve(*head_.content_length);
    }
    body_.append(data, size);
    return true;
}

HttpResult ResponseReader::response() {
    // Called before any body arrived, this still runs the head check, so a bodiless response gets
    // its content type, length and verdict.
    if (!check_head_once()) {
        return std::unexpected(*failure_);
    }
    return HttpResponse{.status = head_.status,
                        .content_type = head_.content_type,
                        .content_length = head_.content_length,
                        .headers = std::move(head_.headers),
                        .body = std::move(body_)};
}

}  // namespace pnj::net
