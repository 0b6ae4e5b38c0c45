#include "net/http_client.hpp"
#include "net/tests/loopback_server.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace pnj::net {
namespace {

// Sets an environment variable for one test: WinHTTP's default proxy setting under
// Wine comes from http_proxy when a session opens.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) { ::_putenv_s(name, value.c_str()); }
    ~ScopedEnvironment() { ::_putenv_s(name_, ""); }

private:
    const char* name_;
};

// A proxy from the system's settings is never used for the machine's own services:
// the development simulator and these tests' servers listen on loopback. (Under Wine
// the automatic proxy setting ignores http_proxy while the default one obeys it.)
TEST(WinHttpClient, LoopbackIsNeverAskedThroughAProxy) {
    testing::LoopbackServer proxy;
    proxy.http.Get(".*", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("proxied " + req.path, "text/plain");
    });
    proxy.start();
    testing::LoopbackServer origin;
    origin.http.Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_content("direct", "text/plain"); });
    origin.start();

    const ScopedEnvironment http_proxy("http_proxy", proxy.base());
    HttpClient client(default_client_options());

    const std::string loopback_forms[] = {origin.url("/here"), "http://localhost:" + std::to_string(origin.port()) + "/here"};
    for (const auto& url : loopback_forms) {
        auto direct = client.get_sync(HttpRequest{.url = url});
        ASSERT_TRUE(direct.has_value()) << url << ": " << direct.error();
        EXPECT_EQ(direct->body, "direct") << url;
    }
}

}  // namespace
}  // namespace pnj::net
