// What the portrait sources answer: the first line is a picture's Content-Type, the rest the
// look lookup's body, whose look becomes a renderer URL.
#include <algorithm>

#include "fuzz_support.hpp"
#include "json_mutator.hpp"
#include "portraits/portrait_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::portraits;
    using pnj::fuzz::require;
    const auto [content_type, body] = pnj::fuzz::split_first_line(pnj::fuzz::text_of(data, size));

    const auto type = media_type(content_type);
    require(std::ranges::none_of(type, [](char c) { return c >= 'A' && c <= 'Z'; }), "a media type is lower-case");
    (void)judge_picture_head(pnj::net::ResponseHead{.status = 200, .content_type = std::string(content_type)});

    if (const auto look = look_from_body(body)) {
        const auto url = look_renderer_url("http://127.0.0.1", *look);
        require(url.find_first_of(" \"<>\\^`{|}") == std::string::npos, "a look reaches the renderer URL only as hex digits");
    }
    return 0;
}
