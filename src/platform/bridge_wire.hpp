#pragma once
// The command bridge's wire, shared by every shell: how the page's requests are read and handed to
// ShellConfig::on_command, which answers reach it, and how the page's own scheme is served.
// Pure logic over text; no toolkit.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/scheme_response.hpp"
#include "platform/shell.hpp"

namespace pnj::platform::bridge_wire {

constexpr std::string_view page_scheme = "app";
constexpr std::string_view page_origin = "app://localhost/";
constexpr std::string_view page_url = "app://localhost/index.html";

// Whether a document's URL is the overlay's own page: only it may invoke commands.
bool is_own_page(std::string_view url);

// The bridge script with the page's endpoints in the place it keeps for them.
std::expected<std::string, std::string> bridge_with_endpoints(std::string script, std::string_view endpoints_json);

// A command request is the command's name, a line break, then its arguments' JSON text, which is
// handed on unparsed so large documents cross without being parsed here. Hands it to `on_command`
// with a resolve and a reject of which only the first call of either reaches `resolve`/`reject`;
// a malformed request, or no handler, is rejected at once.
void deliver_command(std::string_view request, const std::function<void(CommandCall)>& on_command,
                     std::function<void(std::string json)> resolve, std::function<void(std::string message)> reject);

// The page's own scheme: "" and "/" stand for the page itself.
std::string page_path(std::string_view path);
// The route of the page's scheme answering `path` asynchronously, if one does.
const SchemeHandler* find_page_route(const ShellConfig& config, std::string_view path);
// The answer from the page's assets (404 when there is none).
SchemeResponse page_asset_response(const ShellConfig& config, std::string_view path);
// The headers an answer goes out with: its content type, the security policy (empty: none), its own.
std::vector<std::pair<std::string, std::string>> response_headers(const SchemeResponse& answer, std::string_view security_policy);

// Shells whose web view carries only text messages (Windows): the page posts
//   "invoke\n<id>\n<command request>", "drag", "closed" (its answer to a close request),
// and the shell posts
//   "resolve\n<id>\n<JSON>", "reject\n<id>\n<message>", "event\n<name>\n<payload JSON>", "close".
struct PageInvoke {
    std::uint64_t id = 0;
    std::string request;
};
struct PageDrag {};
struct PageClosed {};
using PageMessage = std::variant<PageInvoke, PageDrag, PageClosed>;

// Nothing for a text that is none of the page's messages: such texts are ignored.
std::optional<PageMessage> parse_page_message(std::string_view text);

std::string resolve_message(std::uint64_t id, std::string_view json);
std::string reject_message(std::uint64_t id, std::string_view message);
std::string event_message(std::string_view event, std::string_view payload_json);
constexpr std::string_view close_request_message = "close";

}  // namespace pnj::platform::bridge_wire
