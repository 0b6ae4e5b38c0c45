/*
 * Table-driven tests for the two redirect helpers: resolve_location turns a Location value into a
 * full URL against the URL that answered, and check_redirect_target decides from the schemes of
 * both URLs whether the redirect may be followed.
 */
#include "net/redirects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pnj::net {
namespace {

// The cases cover several forms. An absolute Location keeps its scheme's case, and a
// scheme-relative one borrows the base's scheme. A path drops the base query, while a bare query
// keeps the base path. Dot segments collapse but never climb above the root, fragments on both
// sides are dropped and surrounding spaces are trimmed. A file URL comes back untouched, since
// scheme rules are left to check_redirect_target.
TEST(ResolveLocation, ReadsEveryFormOfLocationAgainstTheAnsweringUrl) {
    struct Case {
        std::string base;
        std::string location;
        std::string resolved;
    };
    const std::vector<Case> cases = {
        {"http://a.example/x/y?q=1", "https://b.example/z", "https://b.example/z"},
        {"http://a.example/x/y", "HTTPS://b.example/z", "HTTPS://b.example/z"},
        {"https://a.example/x/y", "//b.example/z", "https://b.example/z"},
        {"http://a.example:8080/x/y?q=1", "/z?r=2", "http://a.example:8080/z?r=2"},
        {"http://a.example/x/y?q=1", "?r=2", "http://a.example/x/y?r=2"},
        {"http://a.example/x/y", "z", "http://a.example/x/z"},
        {"http://a.example/x/y/", "z", "http://a.example/x/y/z"},
        {"http://a.example", "z", "http://a.example/z"},
        {"http://a.example/x/y/w", "../z", "http://a.example/x/z"},
        {"http://a.example/x/y", "./", "http://a.example/x/"},
        {"http://a.example/x", "../../../z", "http://a.example/z"},
        {"http://a.example/x/y?q=1#top", "#end", "http://a.example/x/y?q=1"},
        {"http://a.example/x/y", "  /z  ", "http://a.example/z"},
        {"http://a.example/x/y", "z?a=/b/../c", "http://a.example/x/z?a=/b/../c"},
        {"http://127.0.0.1:47801/hops/3", "/hops/2", "http://127.0.0.1:47801/hops/2"},
        {"http://a.example/x", "file:///etc/hostname", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        // The streamed base and location name the failing case, since every case shares this one
        // test.
        EXPECT_EQ(resolve_location(c.base, c.location), c.resolved) << c.base << " + " << c.location;
    }
}

// From https only https passes; from http both http and https pass. The scheme is compared without
// regard to case, and any other scheme, or text with no scheme at all, is named in the error.
TEST(CheckRedirectTarget, StaysOnTheWebAndNeverDowngradesFromHttps) {
    struct Case {
        std::string from;
        std::string to;
        std::string error;  // empty: allowed
    };
    const std::vector<Case> cases = {
        {"https://feed.example/a", "https://cdn.example/b", ""},
        {"https://feed.example/a", "HTTPS://cdn.example/b", ""},
        {"https://feed.example/a", "http://cdn.example/b", "Protocol \"http\" not allowed for a redirect from https"},
        {"http://127.0.0.1/a", "http://127.0.0.1/b", ""},
        {"http://127.0.0.1/a", "https://cdn.example/b", ""},
        {"http://127.0.0.1/a", "file:///etc/hostname", "Protocol \"file\" not allowed for a redirect from http"},
        {"http://127.0.0.1/a", "ftp://127.0.0.1/b", "Protocol \"ftp\" not allowed for a redirect from http"},
        // "http" is a prefix of the list "http,https" but not a member of "https".
        {"https://feed.example/a", "htt://x/b", "Protocol \"htt\" not allowed for a redirect from https"},
        {"https://feed.example/a", "no scheme", "Protocol \"no scheme\" not allowed for a redirect from https"},
    };
    for (const auto& c : cases) {
        const auto checked = check_redirect_target(c.from, c.to);
        // An allowed target compares as an empty string, so one column holds both outcomes.
        EXPECT_EQ(checked ? std::string() : checked.error(), c.error) << c.from << " -> " << c.to;
    }
}

}  // namespace
}  // namespace pnj::net
