#include <gtest/gtest.h>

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

TEST(UrlOrigin, KeepsSchemeHostAndPort) {
    EXPECT_EQ(pnj::url_origin("https://api.example.org/v1/"), "https://api.example.org");
    EXPECT_EQ(pnj::url_origin("http://127.0.0.1:47801/"), "http://127.0.0.1:47801");
    EXPECT_EQ(pnj::url_origin("https://host"), "https://host");
    EXPECT_EQ(pnj::url_origin("no-scheme/path"), "");
}

}  // namespace
