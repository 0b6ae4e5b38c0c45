/*
 * Encodes and decodes the text messages between the page and the native shell, and serves the
 * page's own scheme. The page sends "drag", "closed", or "invoke" followed by an id line and the
 * arguments. The shell answers with a kind line, an id or event-name line and a payload, all built
 * by joined. deliver_command splits a command request at its first line break and hands it on with
 * answers that reach the page at most once. The remaining helpers pick the page path, route or
 * asset and its headers.
 */
#include "platform/bridge_wire.hpp"

#include <charconv>
#include <memory>

namespace pnj::platform::bridge_wire {

// A plain prefix comparison with page_origin.
bool is_own_page(std::string_view url) { return url.starts_with(page_origin); }

std::expected<std::string, std::string> bridge_with_endpoints(std::string script, std::string_view endpoints_json) {
    constexpr std::string_view place = "/* page endpoints */ {}";
    const auto at = script.find(place);
    // Only the first marker is replaced; the whole marker, comment and empty object alike, gives
    // way to the endpoints JSON.
    if (at == std::string::npos) return std::unexpected("the command bridge script has no place for the page's endpoints");
    script.replace(at, place.size(), endpoints_json);
    return script;
}

void deliver_command(std::string_view request, const std::function<void(CommandCall)>& on_command,
                     std::function<void(std::string json)> resolve, std::function<void(std::string message)> reject) {
    // Shared by both answers: a command answering twice, or both ways, reaches the page once.
    struct Answer {
        std::function<void(std::string)> resolve;
        std::function<void(std::string)> reject;
        bool given = false;
    };
    // Held by shared_ptr so every copy of the call's answers shares one given flag and keeps both
    // callbacks alive for as long as the command holds them.
    auto answer = std::make_shared<Answer>(Answer{std::move(resolve), std::move(reject)});
    CommandCall call;
    call.resolve = [answer](std::string json) {
        // exchange returns the earlier flag and sets it, so after one answer any later resolve or
        // reject returns here.
        if (std::exchange(answer->given, true)) return;
        answer->resolve(std::move(json));
    };
    call.reject = [answer](std::string message) {
        if (std::exchange(answer->given, true)) return;
        answer->reject(std::move(message));
    };
    const auto newline = request.find('\n');
    if (newline == std::string_view::npos) {
        call.reject("malformed command request");
        return;
    }
    // Split at the first line break only, so the arguments may span several lines.
    call.command = std::string(request.substr(0, newline));
    call.args_json = std::string(request.substr(newline + 1));
    if (on_command) on_command(std::move(call));
    else call.reject("command " + call.command + " not found");
}

std::string page_path(std::string_view path) {
    // An empty path or "/" serves index.html; any other path is kept as given.
    if (path.empty() || path == "/") return "/index.html";
    return std::string(path);
}

const SchemeHandler* find_page_route(const ShellConfig& config, std::string_view path) {
    for (const auto& [route, handler] : config.page_routes) {
        // Exact match, and the first route in order wins; the pointer lives as long as
        // config.page_routes.
        if (route == path) return &handler;
    }
    return nullptr;
}

SchemeResponse page_asset_response(const ShellConfig& config, std::string_view path) {
    // Without an asset function every path answers 404; an asset error code becomes the status of
    // a plain-text "not found" response.
    auto answer = config.assets ? config.assets(path) : std::unexpected(404);
    if (!answer) return SchemeResponse{answer.error(), "text/plain; charset=utf-8", {}, "not found"};
    return std::move(*answer);
}

std::vector<std::pair<std::string, std::string>> response_headers(const SchemeResponse& answer, std::string_view security_policy) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!answer.content_type.empty()) headers.emplace_back("Content-Type", answer.content_type);
    if (!security_policy.empty()) headers.emplace_back("Content-Security-Policy", std::string(security_policy));
    // Content-Type and the security policy come first and are left out when empty; the response's
    // own headers follow unchanged, with no check for repeats.
    headers.insert(headers.end(), answer.headers.begin(), answer.headers.end());
    return headers;
}

namespace {

// The next line of `text` from `at`, moving `at` past its line break; nothing without a line break.
std::optional<std::string_view> take_line(std::string_view text, std::size_t& at) {
    const auto newline = text.find('\n', at);
    // Text after the last line break is never a line, so "invoke\n7" has no id line.
    if (newline == std::string_view::npos) return std::nullopt;
    auto line = text.substr(at, newline - at);
    at = newline + 1;
    return line;
}

std::optional<std::uint64_t> message_id(std::string_view digits) {
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // from_chars accepts a leading part of the text, so "12x" is caught by the end check; a sign,
    // a space or a value beyond 64 bits also gives nullopt.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return id;
}

std::string joined(std::string_view kind, std::string_view head, std::string_view rest) {
    std::string text;
    // Two extra bytes for the two line breaks.
    text.reserve(kind.size() + head.size() + rest.size() + 2);
    text.append(kind).append("\n").append(head).append("\n").append(rest);
    return text;
}

}  // namespace

std::optional<PageMessage> parse_page_message(std::string_view text) {
    // Only exact texts match, so "drag\n" is not a drag.
    if (text == "drag") return PageDrag{};
    if (text == "closed") return PageClosed{};
    std::size_t at = 0;
    if (take_line(text, at) != "invoke") return std::nullopt;
    auto digits = take_line(text, at);
    if (!digits) return std::nullopt;
    auto id = message_id(*digits);
    if (!id) return std::nullopt;
    // Everything after the id line is the arguments, possibly empty or spanning lines.
    return PageInvoke{*id, std::string(text.substr(at))};
}

std::string resolve_message(std::uint64_t id, std::string_view json) { return joined("resolve", std::to_string(id), json); }

std::string reject_message(std::uint64_t id, std::string_view message) { return joined("reject", std::to_string(id), message); }

std::string event_message(std::string_view event, std::string_view payload_json) { return joined("event", event, payload_json); }

}  // namespace pnj::platform::bridge_wire
