/*
 * Drives the shared HTTP client, and clients built just for a test, against a loopback server. The
 * tests cover statuses, redirect following and its scheme limits, headers sent and received, the
 * head check, the body limit, timeouts, concurrency, connection reuse and stopping a client. The
 * fixture registers every route in SetUp before starting the server. The /meet and /slow routes
 * block on a condition variable shared with the test, and TearDown sets released so that no
 * handler is left waiting. get_sync serves where one answer suffices; get with a promise serves
 * where transfers must overlap or outlive their client.
 */
#include "net/http_client.hpp"
#include "net/tests/loopback_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pnj::net {
namespace {

using namespace std::chrono_literals;

// "hello\n" as one gzip member.
constexpr char gzip_member[] = {'\x1f', '\x8b', '\x08', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\x03',
                                '\xcb', '\x48', '\xcd', '\xc9', '\xc9', '\xe7', '\x02', '\x00', '\x20', '\x30',
                                '\x3a', '\x36', '\x06', '\x00', '\x00', '\x00'};

// Exact, case-sensitive name match where the first value wins. An absent header gives an empty
// string, which the caller cannot tell from an empty value.
std::string header_value_of(const HttpResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) return value;
    }
    return {};
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.http.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("PNGDATA", "image/png");
        });
        server.http.Get("/absent", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server.http.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/picture");
        });
        // /hops/N redirects N times before it answers; every redirect carries a body of its own.
        server.http.Get(R"(/hops/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // req.matches[1] is the digit group of the route pattern, so /hops/3 gives left = 3
            // and a redirect to /hops/2.
            const int left = std::stoi(req.matches[1].str());
            if (left == 0) {
                res.set_content("arrived", "text/plain");
                return;
            }
            res.set_redirect("/hops/" + std::to_string(left - 1));
            // This body is what a client that does not follow the redirect returns, as the "not
            // asked" case checks.
            res.set_content("moved on", "text/html");
        });
        // "../picture" read against /dir/up names /picture, which tests relative resolution.
        server.http.Get("/dir/up", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("../picture"); });
        // Redirects to itself, so only the hop limit can end the chain.
        server.http.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Both this route and /to-ftp redirect off HTTP, so the client has to refuse them by
        // scheme.
        server.http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server.http.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:1/pnj");
        });
        server.http.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes both request headers, joined by a bar, so a test can see which values the
            // client sent.
            res.set_content(req.get_header_value("User-Agent") + "|" + req.get_header_value("Accept"), "text/plain");
        });
        server.http.Get("/agents", [](const httplib::Request& req, httplib::Response& res) {
            // Counts the User-Agent headers, to tell a replaced header from one sent beside
            // another.
            res.set_content(std::to_string(req.get_header_value_count("User-Agent")), "text/plain");
        });
        server.http.Get("/query", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("x"), "text/plain");
        });
        server.http.Get("/headers", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Pnj", "first value");
            res.set_header("Set-Cookie", "a=1");
            res.set_header("Set-Cookie", "b=2");
            res.set_content("0123456789", "text/plain; charset=utf-8");
        });
        // Compressed although nobody asked for it.
        server.http.Get("/gzipped", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // Reports the Accept-Encoding the client sent, or "none" when it sent no such header.
            res.set_header("X-Asked-Encoding", req.has_header("Accept-Encoding") ? req.get_header_value("Accept-Encoding") : "none");
            res.set_content(std::string(gzip_member, sizeof gzip_member), "text/plain");
        });
        // Answers two requests only once both are in: a client that runs one transfer
        // at a time hears "alone" after the wait.
        server.http.Get("/meet", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(release_mutex);
            ++arrivals;
            release.notify_all();
            // wait_for also returns true once TearDown sets released, so arrivals is checked
            // again: only a second arrival within 5 s gives "together".
            const bool met = release.wait_for(lock, 5s, [this] { return arrivals >= 2 || released; }) && arrivals >= 2;
            res.set_content(met ? "together" : "alone", "text/plain");
        });
        server.http.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            // The client's source port identifies its TCP connection, so equal ports across
            // requests show the connection was reused.
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        server.http.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
            const auto size = std::stoul(req.get_param_value("size"));
            // A chunked body announces no Content-Length. It is sent in 1000-byte pieces with a
            // shorter last one: size=4999 sends four full pieces and one of 999 bytes.
            res.set_chunked_content_provider("image/png", [size](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(1000, 'x');
                for (std::size_t sent = 0; sent < size; sent += chunk.size()) {
                    // A failed write means the client has closed the connection, so the provider
                    // stops instead of writing the rest.
                    if (!sink.write(chunk.data(), std::min(chunk.size(), size - sent))) {
                        return false;
                    }
                }
                sink.done();
                return true;
            });
        });
        server.http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(release_mutex);
            // Holds the answer until TearDown releases it or 5 s pass, far longer than the 200 ms
            // timeout and the 100 ms sleeps the tests use.
            release.wait_for(lock, 5s, [this] { return released; });
            ++slow_answers;
            res.set_content("late", "text/plain");
        });
        server.start();
    }

    void TearDown() override {
        {
            std::lock_guard lock(release_mutex);
            released = true;
        }
        release.notify_all();
    }

    // A GET to the loopback server with every other request option at its default.
    HttpRequest request(std::string_view path) const { return HttpRequest{.url = server.url(path)}; }

    testing::LoopbackServer server;
    std::mutex release_mutex;
    std::condition_variable release;
    bool released = false;
    int arrivals = 0;
    std::atomic<int> slow_answers = 0;
};

struct StatusCase {
    std::string name;
    std::string path;
    long status;
    std::string content_type;
    std::string body;
};

TEST_F(HttpClientTest, EveryStatusComesBackAsAResponseAndRedirectsAreNotFollowed) {
    // /moved sets no content, so its case shows that a missing Content-Type comes back as an empty
    // string rather than as a failure.
    const std::vector<StatusCase> cases = {
        {"ok", "/picture", 200, "image/png", "PNGDATA"},
        {"not found is a response", "/absent", 404, "text/plain", "no such thing"},
        {"redirect is returned as is", "/moved", 302, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = shared_http_client().get_sync(request(c.path));
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->content_type, c.content_type);
        EXPECT_EQ(result->body, c.body);
    }
}

// Portraits leave max_redirects at 0 (a redirect is an error for them); the update
// client asks for a few.
TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAskedAndOnlyAsFarAsAllowed) {
    struct Case {
        std::string name;
        std::string path;
        long max_redirects;
        std::optional<long> status;  // nothing: the transfer fails
        std::string body;            // the answer's body, or a part of the error text
    };
    // /hops/5 with a limit of 5 is the longest chain that succeeds. /hops/6 needs a sixth hop and
    // fails with the same text as the endless /loop.
    const std::vector<Case> cases = {
        {"not asked: the redirect is the answer", "/hops/1", 0, 302, "moved on"},
        {"one hop", "/hops/1", 5, 200, "arrived"},
        {"as many hops as allowed", "/hops/5", 5, 200, "arrived"},
        {"one hop too many", "/hops/6", 5, std::nullopt, "Maximum (5) redirects"},
        {"a loop", "/loop", 5, std::nullopt, "Maximum (5) redirects"},
        {"a relative location", "/dir/up", 5, 200, "PNGDATA"},
        // Refused as a protocol, before any connection is tried.
        {"never to a local file", "/to-file", 5, std::nullopt, "Protocol \"file\""},
        {"never off the web", "/to-ftp", 5, std::nullopt, "Protocol \"ftp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto asked = request(c.path);
        asked.max_redirects = c.max_redirects;
        auto result = shared_http_client().get_sync(asked);
        // Prints the body or the error, whichever came, so a case that succeeded when it should
        // fail, or the reverse, shows what arrived.
        ASSERT_EQ(result.has_value(), c.status.has_value()) << (result ? result->body : result.error());
        if (result) {
            EXPECT_EQ(result->status, *c.status);
            EXPECT_EQ(result->body, c.body);
        } else {
            EXPECT_NE(result.error().find(c.body), std::string::npos) << result.error();
        }
    }
}

TEST(RedirectProtocols, NeverDowngradeFromHttps) {
    struct Case {
        std::string url;
        std::string_view allowed;
    };
    // Only the scheme matters, read without regard to case: an https origin allows https alone,
    // while an http origin allows both.
    const std::vector<Case> cases = {
        {"https://feed.example/pnj/latest.json", "https"},
        {"HTTPS://feed.example/pnj/latest.json", "https"},
        {"http://127.0.0.1:47801/pnj/latest.json", "http,https"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(redirect_protocols(c.url), c.allowed) << c.url;
    }
}

TEST_F(HttpClientTest, SendsTheProductUserAgentAndExtraHeaders) {
    auto plain = shared_http_client().get_sync(request("/echo"));
    ASSERT_TRUE(plain.has_value()) << plain.error();
    EXPECT_EQ(plain->body, "PNJVeltra/2.9.0 (pnjveltra.net)|*/*");

    auto with_headers = request("/echo");
    with_headers.headers = {{"Accept", "application/octet-stream"}, {"User-Agent", "Other/1"}};
    auto custom = shared_http_client().get_sync(with_headers);
    ASSERT_TRUE(custom.has_value()) << custom.error();
    EXPECT_EQ(custom->body, "Other/1|application/octet-stream");

    // Replaced, not sent beside the client's own.
    with_headers.url = server.url("/agents");
    auto agents = shared_http_client().get_sync(with_headers);
    ASSERT_TRUE(agents.has_value()) << agents.error();
    // A count of one shows the caller's User-Agent replaced the client's own.
    EXPECT_EQ(agents->body, "1");
}

TEST_F(HttpClientTest, HeadCheckSeesTheHeadBeforeTheBodyAndDecidesItsFate) {
    struct Case {
        std::string name;
        std::string path;
        std::expected<BodyPolicy, std::string> verdict;
        std::expected<std::string, std::string> expected_body;
        std::optional<std::uint64_t> expected_length;
    };
    // The head the check saw carries the announced length (7 for "PNGDATA", 13 for "no such
    // thing"), or none for a chunked body. Skipping still yields a response, with an empty body,
    // while a rejection's text becomes the transfer's error.
    const std::vector<Case> cases = {
        {"read", "/picture", BodyPolicy::read, std::string("PNGDATA"), 7},
        {"skip", "/absent", BodyPolicy::skip, std::string(""), 13},
        {"reject", "/picture", std::unexpected(std::string("no thanks")), std::unexpected(std::string("no thanks")), 7},
        {"chunked has no announced length", "/chunked?size=10", BodyPolicy::read, std::string(10, 'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ResponseHead> seen;
        auto req = request(c.path);
        // Captures by reference; this is sound because get_sync returns only after the transfer,
        // so seen and c outlive every call.
        req.check_head = [&](const ResponseHead& head) {
            seen = head;
            return c.verdict;
        };
        auto result = shared_http_client().get_sync(req);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->content_length, c.expected_length);
        if (c.expected_body) {
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_EQ(result->body, *c.expected_body);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), c.expected_body.error());
        }
    }
}

TEST_F(HttpClientTest, BodyLimitEndsTheTransferWithItsErrorOnlyWhenPassed) {
    struct Case {
        std::string name;
        std::size_t size;
        bool accepted;
    };
    // The limit is inclusive: 5000 bytes pass and 5001 fail. 200000 shows that a large chunked
    // body is cut with the same configured text.
    const std::vector<Case> cases = {
        {"below", 4999, true},
        {"exactly at the limit", 5000, true},
        {"one byte over", 5001, false},
        {"far over", 200000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto req = request("/chunked?size=" + std::to_string(c.size));
        req.body_limit = BodyLimit{.max_bytes = 5000, .error = "too big"};
        auto result = shared_http_client().get_sync(req);
        if (c.accepted) {
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_EQ(result->body.size(), c.size);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), "too big");
        }
    }
}

TEST_F(HttpClientTest, TransportFailuresAreErrorTexts) {
    // Nothing listens on this port. Only a non-empty error is required, since its wording is left
    // to the transport.
    auto refused = shared_http_client().get_sync(
        HttpRequest{.url = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/x"});
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().empty());

    // A file URL is refused even when it is asked for directly rather than reached by a redirect.
    auto other_scheme = shared_http_client().get_sync(HttpRequest{.url = "file:///etc/hostname"});
    ASSERT_FALSE(other_scheme.has_value());

    // /slow holds its answer far past the 200 ms total timeout, so the error has to mention timing
    // out.
    auto timed_out = shared_http_client().get_sync(HttpRequest{.url = server.url("/slow"), .total_timeout = 200ms});
    ASSERT_FALSE(timed_out.has_value());
    EXPECT_NE(timed_out.error().find("timed out"), std::string::npos) << timed_out.error();
}

TEST_F(HttpClientTest, EveryResponseHeaderComesBackInOrderWithItsLength) {
    auto result = shared_http_client().get_sync(request("/headers"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(result->content_length, 10u);
    std::vector<std::string> cookies;
    std::optional<std::string> custom;
    for (const auto& [name, value] : result->headers) {
        if (name == "Set-Cookie") cookies.push_back(value);
        if (name == "X-Pnj") custom = value;
    }
    // Repeated Set-Cookie headers both survive in arrival order, and the 10-byte body gives a
    // content length of 10.
    EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(custom, "first value");
}

TEST_F(HttpClientTest, TheUrlIsSentWithItsQueryAndWithoutItsFragment) {
    // The fragment "#part" must not reach the server, while the query parameter x=1 must.
    auto result = shared_http_client().get_sync(request("/query?x=1#part"));
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->body, "1");
}

// Neither client asks for compression, so a body compressed anyway comes back as sent
// and is measured against a body limit as sent.
TEST_F(HttpClientTest, NoCompressionIsAskedForAndACompressedBodyIsPassedOnAsSent) {
    auto req = request("/gzipped");
    // A limit of exactly the compressed size passes and one byte less fails, which shows the limit
    // applies to the bytes as sent, not to a decompressed form.
    req.body_limit = BodyLimit{.max_bytes = sizeof gzip_member, .error = "too big"};
    auto result = shared_http_client().get_sync(req);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->body, std::string(gzip_member, sizeof gzip_member));
    EXPECT_EQ(header_value_of(*result, "X-Asked-Encoding"), "none");

    req.body_limit->max_bytes = sizeof gzip_member - 1;
    auto limited = shared_http_client().get_sync(req);
    ASSERT_FALSE(limited.has_value());
    EXPECT_EQ(limited.error(), "too big");
}

TEST_F(HttpClientTest, TwoTransfersRunAtTheSameTime) {
    std::promise<HttpResult> first;
    std::promise<HttpResult> second;
    // Both requests are posted before either answer is awaited, so /meet sees two arrivals only if
    // the client runs them side by side.
    shared_http_client().get(request("/meet"), [&](HttpResult result) { first.set_value(std::move(result)); });
    shared_http_client().get(request("/meet"), [&](HttpResult result) { second.set_value(std::move(result)); });
    for (auto* answer : {&first, &second}) {
        auto result = answer->get_future().get();
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->body, "together");
    }
}

TEST_F(HttpClientTest, SequentialRequestsReuseOneConnection) {
    std::set<std::string> client_ports;
    for (int i = 0; i < 5; ++i) {
        auto result = shared_http_client().get_sync(request("/port"));
        ASSERT_TRUE(result.has_value()) << result.error();
        client_ports.insert(result->body);
    }
    // Five requests from one source port show that one kept-alive connection served them all.
    EXPECT_EQ(client_ports.size(), 1u);
}

TEST_F(HttpClientTest, ManyConcurrentRequestsAreEachAnsweredOnce) {
    constexpr int count = 60;
    // Callbacks may run on another thread, so the counters are atomic. Each value of ++finished
    // goes to exactly one caller, so the promise is set once. Even indices expect 200 and odd ones
    // 404.
    std::vector<std::atomic<int>> answers(count);
    std::atomic<int> finished = 0;
    std::promise<void> all_done;
    for (int i = 0; i < count; ++i) {
        shared_http_client().get(request(i % 2 == 0 ? "/picture" : "/absent"), [&, i](HttpResult result) {
            if (result && result->status == (i % 2 == 0 ? 200 : 404)) {
                answers[i]++;
            }
            if (++finished == count) {
                all_done.set_value();
            }
        });
    }
    all_done.get_future().wait();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(answers[i].load(), 1) << "request " << i;
    }
}

TEST_F(HttpClientTest, StoppingTheClientAnswersTransfersStillRunning) {
    std::promise<HttpResult> answer;
    {
        // The test builds its own client, so leaving the block destroys it while /slow is still
        // held by the server. The sleep gives the request time to get under way first.
        HttpClient client(default_client_options());
        client.get(request("/slow"), [&answer](HttpResult result) { answer.set_value(std::move(result)); });
        std::this_thread::sleep_for(100ms);
    }
    auto result = answer.get_future().get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "HTTP client stopped");
}

TEST_F(HttpClientTest, StoppingTheClientAnswersEveryTransferWithoutWaitingForTheServer) {
    constexpr int count = 3;
    std::vector<std::promise<HttpResult>> answers(count);
    {
        HttpClient client(default_client_options());
        for (auto& answer : answers) {
            client.get(request("/slow"), [&answer](HttpResult result) { answer.set_value(std::move(result)); });
        }
        std::this_thread::sleep_for(100ms);
    }
    // The server holds every answer until the test ends (or 5 s pass).
    EXPECT_EQ(slow_answers.load(), 0);
    for (auto& answer : answers) {
        auto result = answer.get_future().get();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), "HTTP client stopped");
    }
}

TEST_F(HttpClientTest, GetSyncRefusesToBlockTheNetworkThread) {
    std::promise<HttpResult> inner;
    // This callback runs on the network thread. A get_sync from there is refused with an error,
    // instead of waiting on a transfer that the same thread would have to run.
    shared_http_client().get(request("/picture"), [&inner](HttpResult) {
        inner.set_value(shared_http_client().get_sync(HttpRequest{.url = "http://127.0.0.1:1/"}));
    });
    auto result = inner.get_future().get();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "get_sync cannot wait on the network thread");
}

}  // namespace
}  // namespace pnj::net
