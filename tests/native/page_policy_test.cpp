#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/page_policy.hpp"

namespace {

TEST(PagePolicy, AdmitsTheApiOriginForConnectionsOnly) {
    EXPECT_EQ(pnj::content_security_policy("http://127.0.0.1:47801/"),
              "default-src 'self' ipc: http://ipc.localhost; "
              "connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:47801; "
              "font-src 'self' data:; "
              "img-src 'self' data: portrait: http://portrait.localhost; "
              "style-src 'self' 'unsafe-inline'");
}

TEST(PagePolicy, AdmitsAnOverriddenApiOriginInsteadOfTheBuiltOne) {
    const auto checked = pnj::checked_api_base_url("https://data.example.org:8443/v2/");
    ASSERT_TRUE(checked) << checked.error();
    const auto policy = pnj::content_security_policy(*checked);
    EXPECT_NE(policy.find("connect-src 'self' ipc: http://ipc.localhost https://data.example.org:8443; font-src"), std::string::npos)
        << policy;
    EXPECT_EQ(policy.find("47801"), std::string::npos) << policy;
}

TEST(UrlOrigin, KeepsSchemeHostAndPort) {
    EXPECT_EQ(pnj::url_origin("https://api.example.org/v1/"), "https://api.example.org");
    EXPECT_EQ(pnj::url_origin("http://127.0.0.1:47801/"), "http://127.0.0.1:47801");
    EXPECT_EQ(pnj::url_origin("https://host"), "https://host");
    EXPECT_EQ(pnj::url_origin("no-scheme/path"), "");
}

TEST(ApiBaseUrlOverride, AcceptsHttpAndHttpsUrlsEndingInASlash) {
    for (const char* url : {"http://127.0.0.1:47999/", "https://api.example.org/", "http://localhost/v1/data/",
                            "https://data-1.example.org:65535/a%2Fb/~x_y.z/"}) {
        const auto checked = pnj::checked_api_base_url(url);
        ASSERT_TRUE(checked) << url << ": " << checked.error();
        EXPECT_EQ(*checked, url);
    }
}

// Each value would put something other than one origin into the policy header, or break out
// of the page's string, or make the page's request URLs malformed.
TEST(ApiBaseUrlOverride, RefusesValuesThatAreNotOneCleanBaseUrl) {
    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"a directive after a semicolon", "http://127.0.0.1:47999/; script-src *"},
        {"a semicolon in the path", "http://127.0.0.1:47999/a;b/"},
        {"a second source after a space", "http://127.0.0.1:47999 https://evil.example/"},
        {"a space in the path", "http://127.0.0.1:47999/a b/"},
        {"a single quote", "http://127.0.0.1:47999/'unsafe-eval'/"},
        {"a double quote", "http://127.0.0.1:47999/\"/"},
        {"a newline (header splitting)", "http://127.0.0.1:47999/\r\nX-Evil: 1/"},
        {"a line feed in the host", "http://127.0.0.1\n:47999/"},
        {"a NUL byte", std::string("http://127.0.0.1:47999/\0/", 25)},
        {"a tab", "http://127.0.0.1:47999/\t/"},
        {"an angle bracket", "http://127.0.0.1:47999/</script>/"},
        {"a backslash", "http://127.0.0.1:47999/\\/"},
        {"a line separator", "http://127.0.0.1:47999/\xE2\x80\xA8/"},
        {"a non-ASCII host", "http://d\xC3\xA9j\xC3\xA0.example/"},
        {"a query", "http://127.0.0.1:47999/?x=1/"},
        {"a fragment", "http://127.0.0.1:47999/#/"},
        {"a bad percent escape", "http://127.0.0.1:47999/%zz/"},
        {"no trailing slash", "http://127.0.0.1:47999/v1"},
        {"no path at all", "http://127.0.0.1:47999"},
        {"another scheme", "ftp://127.0.0.1:47999/"},
        {"a script URL", "javascript:alert(1)//"},
        {"no scheme", "127.0.0.1:47999/"},
        {"an empty host", "http:///v1/"},
        {"user information", "http://user:pass@127.0.0.1:47999/"},
        {"a port of letters", "http://127.0.0.1:port/"},
        {"a port out of range", "http://127.0.0.1:65536/"},
        {"an empty port", "http://127.0.0.1:/"},
        {"a wildcard host", "http://*/"},
        {"the empty text", ""},
    };
    for (const auto& c : cases) {
        const auto checked = pnj::checked_api_base_url(c.value);
        EXPECT_FALSE(checked) << c.name << " was accepted";
        if (!checked) {
            EXPECT_FALSE(checked.error().empty()) << c.name;
        }
    }
}

TEST(PageEndpoints, AreOneJsonObjectNamingTheApiBaseUrl) {
    const auto text = pnj::page_endpoints_json("http://127.0.0.1:47999/");
    EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json({{"apiBaseUrl", "http://127.0.0.1:47999/"}}));
}

// The text is placed into the bridge script as it is: nothing in a value may end the script's
// expression, close a tag or act as a line break there.
TEST(PageEndpoints, EscapeWhatCouldEndTheScriptAroundThem) {
    const std::string hostile = "</script><script>alert(1)</script>\xE2\x80\xA8\xE2\x80\xA9\"\\\n";
    const auto text = pnj::page_endpoints_json(hostile);
    for (const char* unsafe : {"<", "\xE2\x80\xA8", "\xE2\x80\xA9", "\n"}) {
        EXPECT_EQ(text.find(unsafe), std::string::npos) << "holds " << unsafe << ": " << text;
    }
    EXPECT_EQ(nlohmann::json::parse(text).at("apiBaseUrl"), hostile);
}

}  // namespace
