/*
 * Drives fetch_image against a loopback server whose routes each produce one outcome: a picture, a
 * not-found, a status error, a wrong or missing content type, and bodies at or over the size cap,
 * announced or chunked. fetch turns the callback into a blocking result through a promise, so
 * cases run one after another on the test thread. A stalling route and a closed port check that
 * failures are reported rather than waited out.
 */
#include "portraits/fetch_image.hpp"

#include "net/tests/loopback_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace pnj::portraits {
namespace {

using namespace std::chrono_literals;

// Matches the limit in the expected error text: a body of exactly cap bytes must pass and cap + 1
// must fail.
constexpr std::size_t cap = 2097152;

// Streams size bytes without a Content-Length in 64 KiB chunks, so the size can only be caught
// while reading. The last write is trimmed: cap is exactly 32 chunks, and cap + 1 sends 32 full
// chunks and then 1 byte.
void send_chunked(httplib::Response& res, std::size_t size) {
    res.set_chunked_content_provider("image/png", [size](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(64 * 1024, 'p');
        for (std::size_t sent = 0; sent < size; sent += chunk.size()) {
            // A failed write means the client has stopped reading, for example after rejecting an
            // oversize body.
            if (!sink.write(chunk.data(), std::min(chunk.size(), size - sent))) {
                return false;
            }
        }
        sink.done();
        return true;
    });
}

class FetchImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& http = server.http;
        http.Get("/png", [](const httplib::Request&, httplib::Response& res) { res.set_content("PNGBYTES", "image/png"); });
        // A mixed-case type with a parameter must still count as an image.
        http.Get("/typed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("WEBP", "Image/WebP; charset=binary");
        });
        // A 404 gives a not-found even though its body is HTML, so the type is not judged on that
        // status.
        http.Get("/absent", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<h1>gone</h1>", "text/html");
        });
        // An image type does not rescue a 500: the status is judged first.
        http.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("PNG", "image/png");
        });
        // The redirect is not followed; the case expects the error HTTP 302, not the bytes of
        // /png.
        http.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/png"); });
        http.Get("/html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html></html>", "text/html; charset=utf-8");
        });
        // Sets no content type, which is expected to give the error text with nothing after the
        // colon.
        http.Get("/untyped", [](const httplib::Request&, httplib::Response&) {});
        http.Get("/at-cap-chunked", [](const httplib::Request&, httplib::Response& res) { send_chunked(res, cap); });
        http.Get("/over-cap-chunked", [](const httplib::Request&, httplib::Response& res) { send_chunked(res, cap + 1); });
        http.Get("/over-cap-announced", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(cap + 1, 'p'), "image/png");
        });
        // Announces a large body, sends one byte, then stalls: only a client that
        // judges the announced length before reading answers without waiting.
        http.Get("/over-cap-announced-stalling", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(3 * cap, "image/png", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0) {
                    return sink.write("p", 1);
                }
                std::this_thread::sleep_for(20ms);
                // Each later call waits 20 ms and keeps the body open until TearDown sets stopping
                // or the client disconnects.
                return !stopping.load() && sink.is_writable();
            });
        });
        server.start();
    }

    // Lets the stalling provider return false so the server can shut down.
    void TearDown() override { stopping = true; }

    ImageResult fetch(const std::string& url) {
        std::promise<ImageResult> answer;
        fetch_image(client, net::HttpRequest{.url = url}, [&answer](ImageResult result) { answer.set_value(std::move(result)); });
        return answer.get_future().get();
    }

    // Atomic because the provider reads it on a server thread while TearDown writes it on the test
    // thread.
    std::atomic<bool> stopping = false;
    testing::LoopbackServer server;
    // A short whole-request time-out, so a client that waits for a stalled body fails fast.
    net::HttpClient client{net::ClientOptions{.user_agent = "test", .total_timeout = 3s}};
};

// Each case expects either an optional picture, empty for not-found, or an exact error string.
TEST_F(FetchImageTest, AnswersAPictureNotFoundOrTheExactErrorText) {
    using Picture = std::optional<std::string>;
    const auto error = [](std::string text) { return ImageResult(std::unexpect, std::move(text)); };
    const std::string too_large = "portrait larger than 2097152 bytes";
    struct Case {
        std::string path;
        ImageResult expected;
    };
    const std::vector<Case> cases = {
        {"/png", Picture("PNGBYTES")},
        {"/typed", Picture("WEBP")},
        {"/at-cap-chunked", Picture(std::string(cap, 'p'))},
        {"/absent", Picture()},
        {"/broken", error("HTTP 500")},
        {"/redirect", error("HTTP 302")},
        {"/html", error("not an image: text/html")},
        {"/untyped", error("not an image: ")},
        {"/over-cap-chunked", error(too_large)},
        {"/over-cap-announced", error(too_large)},
        {"/over-cap-announced-stalling", error(too_large)},
    };
    for (const auto& c : cases) {
        const auto result = fetch(server.url(c.path));
        if (c.expected.has_value()) {
            ASSERT_TRUE(result.has_value()) << c.path << ": " << result.error();
            // Checked on its own so a found versus not-found mismatch is reported before the byte
            // comparison.
            EXPECT_EQ(result->has_value(), c.expected->has_value()) << c.path;
            EXPECT_TRUE(*result == *c.expected) << c.path;
        } else {
            ASSERT_FALSE(result.has_value()) << c.path;
            EXPECT_EQ(result.error(), c.expected.error()) << c.path;
        }
    }
}

TEST_F(FetchImageTest, ASourceThatCannotBeReachedGivesTheClientErrorText) {
    // The exact text comes from the HTTP client, so only a non-empty error is required.
    const auto result = fetch("http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/png");
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().empty());
}

}  // namespace
}  // namespace pnj::portraits
