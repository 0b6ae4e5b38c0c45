#pragma once
#include "base/scheme_response.hpp"
#include "net/http_client.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The portrait service's pure rules: which ids are accepted, where each source
// lives, what its answers mean and how the scheme answers.
namespace pnj::portraits {

inline constexpr std::size_t max_id_length = 9;
inline constexpr std::size_t max_picture_bytes = 2'097'152;
inline constexpr std::string_view cache_control = "public, max-age=31536000, immutable";

// The NPC id of a `portrait` request path: leading "/" and a trailing ".png"
// removed, then one to nine ASCII digits. An empty id is refused too: no NPC has
// it, and it would otherwise name the files ".png" and ".missing".
std::optional<std::string> portrait_id_from_path(std::string_view path);

std::string look_lookup_url(std::string_view api_base_url, std::string_view id);
std::string look_renderer_url(std::string_view look_renderer_base, std::string_view look);
std::string portrait_cache_url(std::string_view portrait_cache_base, std::string_view id);

// The `look` text of a look lookup answer; nothing when the body is not a JSON
// object holding a text `look`, or nests deeper than any document this program reads.
std::optional<std::string> look_from_body(std::string_view body);

// A Content-Type value cut at its first ";", trimmed and lower-cased; empty when
// it holds anything but printable ASCII.
std::string media_type(std::string_view content_type);

std::string picture_too_large_error();

// Whether a picture source's answer is worth reading, judged from its head:
// 404 is skipped (not found), other failures end the fetch with their text.
std::expected<net::BodyPolicy, std::string> judge_picture_head(const net::ResponseHead& head);

SchemeResponse picture_response(std::string bytes);
SchemeResponse no_portrait_response();
SchemeResponse bad_id_response();
SchemeResponse no_cache_folder_response();
SchemeResponse fetch_failed_response();

}  // namespace pnj::portraits
