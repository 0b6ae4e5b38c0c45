/*
 * Pins the pure rules the portrait service builds on: parsing an id from a scheme path, building
 * the three source URLs, taking the look out of a lookup body, normalising a media type, judging a
 * response head before its body, and the shape of each scheme response. Each test is a table of
 * inputs with exact expected outputs, so a change to any rule shows up as a named failing case.
 */
#include "portraits/portrait_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pnj::portraits {
namespace {

// An id is one to nine ASCII digits after any number of leading slashes, optionally followed by
// exactly .png in lower case; ten digits, signs, spaces, inner slashes, a doubled or upper-case
// suffix, a non-ASCII digit or an empty path give nullopt.
TEST(PortraitIdTest, AcceptsOneToNineDigitsWithOrWithoutPng) {
    struct Case {
        std::string path;
        std::optional<std::string> id;
    };
    const std::vector<Case> cases = {
        {"/123", "123"},
        {"/123.png", "123"},
        {"123", "123"},
        {"///42.png", "42"},
        {"/123456789", "123456789"},
        {"/123456789.png", "123456789"},
        {"/1234567890", std::nullopt},
        {"/12a", std::nullopt},
        {"/12a.png", std::nullopt},
        {"/-1", std::nullopt},
        {"/1 2", std::nullopt},
        {"/123.PNG", std::nullopt},
        {"/123.png.png", std::nullopt},
        {"/12/34", std::nullopt},
        {"/\xef\xbc\x91", std::nullopt},  // a full-width digit one
        {"/", std::nullopt},
        {"/.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portrait_id_from_path(c.path), c.id) << "path \"" << c.path << "\"";
    }
}

// look_lookup_url joins the base with or without a trailing slash and keeps any base path.
// look_renderer_url writes each byte of the look as two lower-case hex digits, non-ASCII bytes
// included, so the three bytes c3 a9 ff become c3a9ff in the path.
TEST(PortraitUrlTest, SourcesAreAddressedByTheirFixedPaths) {
    struct Case {
        std::string name;
        std::string url;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"look lookup", look_lookup_url("https://api.example/", "31"), "https://api.example/npcs/31?$select[]=look"},
        {"look lookup under a path", look_lookup_url("https://api.example/v2/", "31"),
         "https://api.example/v2/npcs/31?$select[]=look"},
        {"look lookup without final slash", look_lookup_url("https://api.example", "31"),
         "https://api.example/npcs/31?$select[]=look"},
        {"look as lower-case hex", look_renderer_url("https://look.example", "{1|}"),
         "https://look.example/veltra/renderer/look/7b317c7d/full/1/256_256-0.png"},
        {"non-ASCII look bytes", look_renderer_url("https://look.example/", "\xc3\xa9\xff"),
         "https://look.example/veltra/renderer/look/c3a9ff/full/1/256_256-0.png"},
        {"portrait renderer cache", portrait_cache_url("https://cache.example", "7"),
         "https://cache.example/cached_renderer/npc/7.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.url, c.expected) << c.name;
    }
}

// A look is only taken from a well-formed JSON object whose look member is a string; null, a
// number, an array, truncated JSON, HTML and an empty body all give nullopt. The nesting cases pin
// a depth bound: 127 nested arrays beside the look still parse, while 150 000 reject the whole
// body, good look included.
TEST(LookAnswerTest, OnlyATextLookCounts) {
    struct Case {
        std::string body;
        std::optional<std::string> look;
    };
    const std::vector<Case> cases = {
        {R"({"look":"{1|2,3}"})", "{1|2,3}"},
        {R"({"id":5,"look":"x"})", "x"},
        {R"({"look":null})", std::nullopt},
        {R"({"look":12})", std::nullopt},
        {R"({})", std::nullopt},
        {R"(["look"])", std::nullopt},
        {R"({"look":"x")", std::nullopt},
        {"<html>moved</html>", std::nullopt},
        {"", std::nullopt},
        // A hostile source nesting a member 150 000 levels deep beside a good look.
        {R"({"look":"x","extra":)" + std::string(150'000, '[') + std::string(150'000, ']') + "}", std::nullopt},
        {R"({"look":"x","extra":)" + std::string(127, '[') + std::string(127, ']') + "}", "x"},
    };
    // Only the first 80 characters go into a failure message, since the deepest case is over 300
    // 000 characters long.
    for (const auto& c : cases) {
        EXPECT_EQ(look_from_body(c.body), c.look) << c.body.substr(0, 80);
    }
}

// media_type keeps the part before the first semicolon, trims spaces and lower-cases it; a header
// containing non-ASCII bytes gives an empty type rather than a partial one.
TEST(MediaTypeTest, IsCutTrimmedLowerCasedAndPrintableOnly) {
    struct Case {
        std::string header;
        std::string type;
    };
    const std::vector<Case> cases = {
        {"image/png", "image/png"},
        {"Image/PNG; charset=binary", "image/png"},
        {"  image/webp  ;q=1", "image/webp"},
        {"text/html; charset=utf-8", "text/html"},
        {"", ""},
        {"imag\xc3\xa9/png", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(media_type(c.header), c.type) << c.header;
    }
}

// judge_picture_head decides from status, type and announced length alone. Here 200 and 203 with
// an image type read the body; 404 skips it whatever the type; other statuses fail as HTTP plus
// the code; a non-image type fails with the cut type; a content_length of exactly cap is read and
// cap + 1 fails.
TEST(PictureHeadTest, StatusTypeAndAnnouncedSizeDecideBeforeTheBody) {
    using net::BodyPolicy;
    struct Case {
        std::string name;
        net::ResponseHead head;
        std::expected<BodyPolicy, std::string> verdict;
    };
    const auto error = [](std::string text) { return std::unexpected(std::move(text)); };
    const std::vector<Case> cases = {
        {"picture", {.status = 200, .content_type = "image/png"}, BodyPolicy::read},
        {"any image type", {.status = 200, .content_type = "image/jpeg"}, BodyPolicy::read},
        {"other success status", {.status = 203, .content_type = "image/png"}, BodyPolicy::read},
        {"not found skips the body", {.status = 404, .content_type = "text/html"}, BodyPolicy::skip},
        {"server error", {.status = 500, .content_type = "image/png"}, error("HTTP 500")},
        {"redirect", {.status = 301}, error("HTTP 301")},
        {"forbidden", {.status = 403}, error("HTTP 403")},
        {"html", {.status = 200, .content_type = "text/html; charset=utf-8"}, error("not an image: text/html")},
        {"no content type", {.status = 200}, error("not an image: ")},
        {"exactly the cap", {.status = 200, .content_type = "image/png", .content_length = 2097152}, BodyPolicy::read},
        {"one byte over the cap",
         {.status = 200, .content_type = "image/png", .content_length = 2097153},
         error("portrait larger than 2097152 bytes")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(judge_picture_head(c.head), c.verdict) << c.name;
    }
}

// Picture and not-found answers carry the same Cache-Control header, so both may be cached by the
// client; the 400, 500 and 502 errors carry none. A picture is labelled image/png whatever its
// bytes, as the GIF case shows.
TEST(PortraitResponseTest, StatusesCarryExactlyTheirHeaders) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    const Headers cached = {{"Cache-Control", "public, max-age=31536000, immutable"}};
    struct Case {
        SchemeResponse response;
        int status;
        std::string content_type;
        Headers headers;
        std::string body;
    };
    const std::vector<Case> cases = {
        {picture_response("GIF89a"), 200, "image/png", cached, "GIF89a"},
        {no_portrait_response(), 404, "", cached, ""},
        {bad_id_response(), 400, "", {}, ""},
        {no_cache_folder_response(), 500, "", {}, ""},
        {fetch_failed_response(), 502, "", {}, ""},
    };
    for (const auto& c : cases) {
        // Each case has a distinct status, so the status alone names the failing case.
        SCOPED_TRACE(c.status);
        EXPECT_EQ(c.response.status, c.status);
        EXPECT_EQ(c.response.content_type, c.content_type);
        EXPECT_EQ(c.response.headers, c.headers);
        EXPECT_EQ(c.response.body, c.body);
    }
}

}  // namespace
}  // namespace pnj::portraits
