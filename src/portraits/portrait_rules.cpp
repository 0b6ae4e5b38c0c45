/*
 * Holds the portrait service's pure rules, touching neither disk nor network. It validates request
 * ids, builds the lookup, renderer and cache URLs, extracts the look text from a lookup answer,
 * and judges a picture response from its head. It also builds the fixed responses the scheme
 * handler returns.
 */
#include "portraits/portrait_rules.hpp"

#include "base/ascii_text.hpp"
#include "base/json_read.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pnj::portraits {

namespace {

std::string_view without_trailing_slashes(std::string_view base) {
    while (base.ends_with('/')) {
        base.remove_suffix(1);
    }
    return base;
}

bool is_printable_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab is the only control character allowed.
        return byte == '\t' || (byte >= 0x20 && byte < 0x7f);
    });
}

SchemeResponse empty_response(int status) { return SchemeResponse{.status = status}; }

}  // namespace

std::optional<std::string> portrait_id_from_path(std::string_view path) {
    // Every leading slash is removed, so "//12.png" is treated the same as "12.png".
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    if (path.ends_with(".png")) {
        path.remove_suffix(4);
    }
    // Leading zeros are kept: "/00123.png" yields "00123", which names different files than "123".
    const bool all_digits = std::ranges::all_of(path, [](char c) { return c >= '0' && c <= '9'; });
    // A ten-digit path is refused, as is "/.png", which strips to empty.
    if (path.empty() || path.size() > max_id_length || !all_digits) {
        return std::nullopt;
    }
    return std::string(path);
}

std::string look_lookup_url(std::string_view api_base_url, std::string_view id) {
    // Endpoint paths follow the API base directly, brackets and dollar unencoded.
    return std::string(without_trailing_slashes(api_base_url)) + "/npcs/" + std::string(id) + "?$select[]=look";
}

std::string look_renderer_url(std::string_view look_renderer_base, std::string_view look) {
    static constexpr char digits[] = "0123456789abcdef";
    // The look text is hex-encoded byte by byte into the path, e.g. "Ab" becomes "4162", so any
    // byte yields URL-safe lowercase hex.
    std::string url = std::string(without_trailing_slashes(look_renderer_base)) + "/veltra/renderer/look/";
    // Two hex characters per byte, plus room for the fixed suffix.
    url.reserve(url.size() + look.size() * 2 + 32);
    for (const char c : look) {
        const auto byte = static_cast<unsigned char>(c);
        url += digits[byte >> 4];
        url += digits[byte & 0x0f];
    }
    return url + "/full/1/256_256-0.png";
}

std::string portrait_cache_url(std::string_view portrait_cache_base, std::string_view id) {
    return std::string(without_trailing_slashes(portrait_cache_base)) + "/cached_renderer/npc/" + std::string(id) +
           ".png";
}

std::optional<std::string> look_from_body(std::string_view body) {
    auto document = parse_json_bounded(body);
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    const auto look = document->find("look");
    if (look == document->end() || !look->is_string()) {
        return std::nullopt;
    }
    // Moves the string out of the parsed document, which is discarded on return.
    return std::move(look->get_ref<std::string&>());
}

std::string media_type(std::string_view content_type) {
    // Non-printable or non-ASCII input is rejected whole rather than trimmed, so
    // judge_picture_head then reports it as not an image.
    if (!is_printable_ascii(content_type)) {
        return {};
    }
    // Not std::tolower: the toolkit sets the user's locale, where "I" need not lower to "i".
    return to_lower_ascii(trim_ascii_whitespace(content_type.substr(0, content_type.find(';'))));
}

std::string picture_too_large_error() {
    return "portrait larger than " + std::to_string(max_picture_bytes) + " bytes";
}

std::expected<net::BodyPolicy, std::string> judge_picture_head(const net::ResponseHead& head) {
    // Checked before the status range so that 404 means "no picture" rather than a failure.
    if (head.status == 404) {
        return net::BodyPolicy::skip;
    }
    if (head.status < 200 || head.status > 299) {
        return std::unexpected("HTTP " + std::to_string(head.status));
    }
    const auto type = media_type(head.content_type);
    // "Image/PNG; charset=x" becomes "image/png" and passes; an empty type fails.
    if (!type.starts_with("image/")) {
        return std::unexpected("not an image: " + type);
    }
    // Only an announced length is checked here; a body without one is capped while read by the
    // body limit set in fetch_image.
    if (head.content_length && *head.content_length > max_picture_bytes) {
        return std::unexpected(picture_too_large_error());
    }
    return net::BodyPolicy::read;
}

// The type is always image/png, whatever the source announced, and the long immutable cache header
// lets the page keep the picture.
SchemeResponse picture_response(std::string bytes) {
    return SchemeResponse{.status = 200,
                          .content_type = "image/png",
                          .headers = {{"Cache-Control", std::string(cache_control)}},
                          .body = std::move(bytes)};
}

SchemeResponse no_portrait_response() {
    // A missing portrait carries the same cache header, so the page does not ask again for it.
    return SchemeResponse{.status = 404, .headers = {{"Cache-Control", std::string(cache_control)}}};
}

SchemeResponse bad_id_response() { return empty_response(400); }
SchemeResponse no_cache_folder_response() { return empty_response(500); }
SchemeResponse fetch_failed_response() { return empty_response(502); }

}  // namespace pnj::portraits
