/*
 * Runs PortraitService end to end against FakeSources, one loopback server playing the look
 * lookup, the look renderer and the portrait renderer cache, with each NPC id staged to its own
 * answers. Each test gets a fresh temporary cache folder and checks three things together: the
 * scheme response, the files left in the portraits folder and how many requests reached each
 * source. Counters are shared across a test's cases, so loops reset them or compare before and
 * after. Concurrency is forced by holding renders of one id until two are in flight.
 */
#include "portraits/portrait_service.hpp"

#include "net/tests/loopback_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace pnj::portraits {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Mirrors the fetch size limit so the oversize answers below go just past it.
constexpr std::size_t cap = 2097152;
// The header that both picture and not-found answers must carry.
const std::string cache_control = "public, max-age=31536000, immutable";

// How a picture source answers for one NPC.
enum class Answer { picture, not_found, html, too_large_announced, too_large_chunked, server_error, redirect };

// Plans one id's answers; an unstaged id gets this default, so the lookup and both picture sources
// answer 404.
struct Stage {
    std::string lookup_body;  // empty: the look lookup answers 404
    Answer renderer = Answer::not_found;
    Answer cache = Answer::not_found;
};

// The look embeds the id so the renderer handler can recover which id a hex-encoded look path is
// for.
std::string look_of(const std::string& id) { return "{look|" + id + "}"; }
// Distinct bodies per source and id show which source an answer came from.
std::string rendered_bytes(const std::string& id) { return "\x89PNG rendered " + id; }
std::string cached_bytes(const std::string& id) { return "\x89PNG cached " + id; }

// Turns each pair of hex digits back into one byte, so four digits give two bytes; a trailing odd
// digit is ignored because the loop needs both characters of a pair.
std::string unhex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return text;
}

// Maps a staged answer to a response; bytes is only used by the picture and html answers.
void answer_with(Answer answer, const std::string& bytes, httplib::Response& res) {
    switch (answer) {
    case Answer::picture:
        res.set_content(bytes, "image/png");
        break;
    case Answer::not_found:
        res.status = 404;
        break;
    case Answer::html:
        res.set_content("<html>" + bytes + "</html>", "text/html");
        break;
    case Answer::too_large_announced:
        res.set_content(std::string(cap + 1, 'x'), "image/png");
        break;
    // The loop writes while sent <= cap, so it sends 33 full 64 KiB chunks, 2 162 688 bytes,
    // passing the cap without any announced length.
    case Answer::too_large_chunked:
        res.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(64 * 1024, 'x');
            for (std::size_t sent = 0; sent <= cap; sent += chunk.size()) {
                if (!sink.write(chunk.data(), chunk.size())) {
                    return false;
                }
            }
            sink.done();
            return true;
        });
        break;
    case Answer::server_error:
        res.status = 500;
        break;
    case Answer::redirect:
        // No route serves the target, so a client that followed the redirect would see a 404 and
        // store a marker; the cases expect 502 instead.
        res.set_redirect("/elsewhere.png");
        break;
    }
}

// The three outside sources in one loopback server, staged per NPC id.
class FakeSources {
public:
    // Atomic because server threads increment them while the test thread reads and resets them.
    std::atomic<int> lookups = 0;
    std::atomic<int> renders = 0;
    std::atomic<int> cache_hits = 0;
    std::atomic<int> held_renders = 0;
    // Written under the mutex by every handler, so it holds the header of whichever request
    // arrived last.
    std::string last_user_agent;

    FakeSources() {
        auto& http = server.http;
        // The lookup answers only when the query selects look, otherwise 400; a staged body is
        // served as JSON and an empty one as 404.
        http.Get(R"(/npcs/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++lookups;
            remember_user_agent(req);
            const auto stage = stage_of(req.matches[1]);
            if (req.get_param_value("$select[]") != "look") {
                res.status = 400;
            } else if (!stage.lookup_body.empty()) {
                res.set_content(stage.lookup_body, "application/json");
            } else {
                res.status = 404;
            }
        });
        // Only lower-case hex matches the route. A look not built by look_of yields an empty id,
        // which gets the default stage and so a 404.
        http.Get(R"(/veltra/renderer/look/([0-9a-f]+)/full/1/256_256-0\.png)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     ++renders;
                     remember_user_agent(req);
                     const std::string look = unhex(req.matches[1]);
                     const std::string prefix = "{look|";
                     const std::string id = look.starts_with(prefix) && look.ends_with('}')
                                                ? look.substr(prefix.size(), look.size() - prefix.size() - 1)
                                                : std::string();
                     // Renders of the held id wait here, so both concurrent requests are past the
                     // disk check and fetching before either stores.
                     if (id == held_id) {
                         hold_until_both_arrive();
                     }
                     answer_with(stage_of(id).renderer, rendered_bytes(id), res);
                 });
        // Serves the staged cache answer with bytes named after the id taken from the path.
        http.Get(R"(/cached_renderer/npc/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            ++cache_hits;
            remember_user_agent(req);
            const std::string id = req.matches[1];
            answer_with(stage_of(id).cache, cached_bytes(id), res);
        });
        server.start();
    }

    // Releases any render still waiting so its server thread can finish; this body runs before the
    // server member is destroyed.
    ~FakeSources() {
        std::lock_guard lock(mutex);
        released = true;
        arrivals.notify_all();
    }

    // Guarded because handlers read stages from server threads.
    void stage(const std::string& id, Stage stage) {
        std::lock_guard lock(mutex);
        stages[id] = std::move(stage);
    }

    // Renders of `id` wait until two are in flight, so both requests fetch.
    void hold_renders_of(const std::string& id) { held_id = id; }

    // Sum over all three sources; tests compare it before and after to show an answer came from
    // disk.
    int requests() const { return lookups + renders + cache_hits; }
    std::string base() const { return server.base(); }

private:
    // Returns a copy so the caller uses it after the lock is released; unknown ids get the default
    // Stage.
    Stage stage_of(const std::string& id) {
        std::lock_guard lock(mutex);
        const auto found = stages.find(id);
        return found == stages.end() ? Stage{} : found->second;
    }

    void remember_user_agent(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        last_user_agent = req.get_header_value("User-Agent");
    }

    // Each held render counts itself and wakes any other, then waits for a second arrival or
    // release. The 5 s bound keeps a lone held request from waiting forever.
    void hold_until_both_arrive() {
        std::unique_lock lock(mutex);
        ++held_renders;
        arrivals.notify_all();
        arrivals.wait_for(lock, 5s, [this] { return released || held_renders >= 2; });
    }

    testing::LoopbackServer server;
    std::mutex mutex;
    std::condition_variable arrivals;
    bool released = false;
    std::map<std::string, Stage> stages;
    std::string held_id;
};

class PortraitServiceTest : public ::testing::Test {
protected:
    // A random directory name keeps runs from sharing a cache; portraits-256 under it is where the
    // tests expect the service to store files.
    void SetUp() override {
        std::random_device seed;
        root = fs::temp_directory_path() / ("pnj-portrait-test-" + std::to_string(seed()));
        cache = root / "cache";
        portraits = cache / "portraits-256";
    }

    // Removes the whole tree, including anything the service created.
    void TearDown() override { fs::remove_all(root); }

    // Points all three sources at the same fake server; only the API base gets a trailing slash,
    // which the URL rules accept either way.
    PortraitConfig config_for(const std::string& base) const {
        return PortraitConfig{.cache_folder = cache,
                              .api_base_url = base + "/",
                              .look_renderer_base = base,
                              .portrait_cache_base = base,
                              .user_agent = "PNJVeltra/test (example.test)"};
    }

    // Blocks until respond runs; a second call would throw from set_value, so a double answer
    // fails the test.
    static SchemeResponse ask(PortraitService& service, const std::string& path) {
        std::promise<SchemeResponse> answer;
        service.handle(path, [&answer](SchemeResponse response) { answer.set_value(std::move(response)); });
        return answer.get_future().get();
    }

    // Uses the error_code overload, so a folder that was never created gives an empty set instead
    // of throwing.
    std::set<std::string> stored_files() const {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(portraits, error)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // nullopt when the file cannot be opened; otherwise its exact bytes.
    std::optional<std::string> stored(const std::string& name) const {
        std::ifstream in(portraits / name, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Writes a cache entry directly, as if stored by an earlier launch.
    void put(const std::string& name, const std::string& bytes) const {
        fs::create_directories(portraits);
        std::ofstream(portraits / name, std::ios::binary) << bytes;
    }

    fs::path root;
    fs::path cache;
    fs::path portraits;
    // Constructed with the fixture, so its server is already listening when each test body starts.
    FakeSources sources;
};

// One cold-fetch scenario: the expected status, which source's bytes form the body, the files left
// behind and the request count per source.
struct FetchCase {
    std::string name;
    Stage stage;
    int status;
    std::string body_from;  // "rendered", "cached" or "" for an empty body
    std::set<std::string> files;
    int lookups;
    int renders;
    int cache_hits;
};

// Each case clears the cache and counters and builds a new service for id 77. For example,
// renderer error then cache 404: the look is found, the renderer's HTML is dropped, the cache's
// 404 becomes a not-found, so the answer is 404 and only 77.missing is stored after one request to
// each source. Cache errors give 502 and store nothing.
TEST_F(PortraitServiceTest, ColdFetchAnswersAndStoresPerSourceOutcome) {
    const std::string look = R"({"look":")" + look_of("77") + R"("})";
    const std::set<std::string> picture = {"77.png"};
    const std::set<std::string> marker = {"77.missing"};
    const std::vector<FetchCase> cases = {
        {"look renderer has it", {look, Answer::picture, Answer::not_found}, 200, "rendered", picture, 1, 1, 0},
        {"only the portrait cache has it", {look, Answer::not_found, Answer::picture}, 200, "cached", picture, 1, 1, 1},
        {"no look: lookup 404", {"", Answer::picture, Answer::picture}, 200, "cached", picture, 1, 0, 1},
        {"no look: null", {R"({"look":null})", Answer::picture, Answer::picture}, 200, "cached", picture, 1, 0, 1},
        {"no look: not JSON", {"<html/>", Answer::picture, Answer::picture}, 200, "cached", picture, 1, 0, 1},
        {"renderer error is dropped", {look, Answer::server_error, Answer::picture}, 200, "cached", picture, 1, 1, 1},
        {"renderer html is dropped", {look, Answer::html, Answer::picture}, 200, "cached", picture, 1, 1, 1},
        {"renderer oversize is dropped", {look, Answer::too_large_chunked, Answer::picture}, 200, "cached", picture, 1, 1, 1},
        {"both 404 leave a marker", {look, Answer::not_found, Answer::not_found}, 404, "", marker, 1, 1, 1},
        {"renderer error then cache 404", {look, Answer::html, Answer::not_found}, 404, "", marker, 1, 1, 1},
        {"cache error", {look, Answer::not_found, Answer::server_error}, 502, "", {}, 1, 1, 1},
        {"cache redirect", {look, Answer::not_found, Answer::redirect}, 502, "", {}, 1, 1, 1},
        {"cache html", {"", Answer::not_found, Answer::html}, 502, "", {}, 1, 0, 1},
        {"cache oversize, announced", {"", Answer::not_found, Answer::too_large_announced}, 502, "", {}, 1, 0, 1},
        {"cache oversize, not announced", {"", Answer::not_found, Answer::too_large_chunked}, 502, "", {}, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(cache);
        // The sources outlive the cases, so their counters are reset each time.
        sources.lookups = sources.renders = sources.cache_hits = 0;
        sources.stage("77", c.stage);
        PortraitService service(config_for(sources.base()));

        const auto response = ask(service, "/77.png");

        // Picks the expected body from body_from; any other label means an empty body.
        const std::string body = c.body_from == "rendered" ? rendered_bytes("77")
                                 : c.body_from == "cached" ? cached_bytes("77")
                                                           : "";
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, body);
        EXPECT_EQ(stored_files(), c.files);
        if (c.status == 200) {
            EXPECT_EQ(response.content_type, "image/png");
            EXPECT_EQ(stored("77.png"), body);
        }
        // A not-found leaves an empty marker file and an answer with no content type.
        if (c.status == 404) {
            EXPECT_EQ(response.content_type, "");
            EXPECT_EQ(stored("77.missing"), "");
        }
        EXPECT_EQ(sources.lookups, c.lookups);
        EXPECT_EQ(sources.renders, c.renders);
        EXPECT_EQ(sources.cache_hits, c.cache_hits);
    }
}

// After one cold request, three spellings of the same id are answered from disk with identical
// status, body and headers, and the source count does not move.
TEST_F(PortraitServiceTest, AnswersLaterRequestsFromDiskWithoutAnyRequest) {
    struct Case {
        std::string name;
        Stage stage;
        int status;
    };
    const std::vector<Case> cases = {
        {"picture", {"", Answer::not_found, Answer::picture}, 200},
        {"no portrait", {"", Answer::not_found, Answer::not_found}, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(cache);
        sources.stage("5", c.stage);
        PortraitService service(config_for(sources.base()));
        const auto first = ask(service, "/5");
        const int after_first = sources.requests();

        for (const std::string path : {"/5", "/5.png", "//5.png"}) {
            const auto again = ask(service, path);
            EXPECT_EQ(again.status, c.status) << path;
            EXPECT_EQ(again.body, first.body) << path;
            EXPECT_EQ(again.headers, first.headers) << path;
        }
        EXPECT_EQ(sources.requests(), after_first);
    }
}

// Entries are placed by hand and every source is staged to answer with a picture, so any network
// use would change the body or the counts. The picture is read before the marker, so it wins when
// both exist.
TEST_F(PortraitServiceTest, FilesPlacedInTheCacheAnswerWithoutTheNetwork) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> files;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"picture served as stored, any image type", {{"9.png", "GIF89a-bytes"}}, 200, "GIF89a-bytes"},
        {"marker", {{"9.missing", ""}}, 404, ""},
        {"picture wins over marker", {{"9.png", "P"}, {"9.missing", ""}}, 200, "P"},
    };
    // Every source would answer with a picture: any request shows up in the counts and the body.
    sources.stage("9", {R"({"look":"x"})", Answer::picture, Answer::picture});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(cache);
        for (const auto& [name, bytes] : c.files) {
            put(name, bytes);
        }
        PortraitService service(config_for(sources.base()));
        const auto response = ask(service, "/9.png");
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{{"Cache-Control", cache_control}}));
    }
    EXPECT_EQ(sources.requests(), 0);
}

// Bad ids are refused inside handle: even an id staged to succeed makes no request, and the cache
// folder is never created.
TEST_F(PortraitServiceTest, BadIdsAreRefusedWithoutDiskOrNetwork) {
    sources.stage("1234567890", {R"({"look":"x"})", Answer::picture, Answer::picture});
    PortraitService service(config_for(sources.base()));
    for (const std::string path : {"/1234567890", "/1234567890.png", "/12a", "/12a.png", "/", "/.png", "", "/-5"}) {
        const auto response = ask(service, path);
        EXPECT_EQ(response.status, 400) << path;
        EXPECT_TRUE(response.headers.empty()) << path;
        EXPECT_TRUE(response.body.empty()) << path;
    }
    EXPECT_EQ(sources.requests(), 0);
    EXPECT_FALSE(fs::exists(cache));
}

// Nothing listens on the closed port, so each fetch fails; the second attempt goes to the network
// again because failures leave no marker, and no file appears.
TEST_F(PortraitServiceTest, UnreachableSourcesAnswer502AndLeaveNothingBehind) {
    const auto down = "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port());
    PortraitService service(config_for(down));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto response = ask(service, "/31");
        EXPECT_EQ(response.status, 502);
        EXPECT_TRUE(response.headers.empty());
    }
    EXPECT_TRUE(stored_files().empty());
}

// The id check comes first: an invalid id still answers 400, while a valid one answers 500 without
// any request.
TEST_F(PortraitServiceTest, WithoutACacheFolderEveryValidIdAnswers500) {
    auto config = config_for(sources.base());
    config.cache_folder.reset();
    PortraitService service(config);
    EXPECT_EQ(ask(service, "/31").status, 500);
    EXPECT_EQ(ask(service, "/3x").status, 400);
    EXPECT_EQ(sources.requests(), 0);
}

// Checks the header of the last source request, here the portrait renderer cache after the lookup
// and the renderer.
TEST_F(PortraitServiceTest, SourcesSeeTheConfiguredUserAgent) {
    sources.stage("8", {R"({"look":"{look|8}"})", Answer::not_found, Answer::picture});
    PortraitService service(config_for(sources.base()));
    ASSERT_EQ(ask(service, "/8").status, 200);
    EXPECT_EQ(sources.last_user_agent, "PNJVeltra/test (example.test)");
}

// Both requests reach the renderer because the held render waits for the second arrival; each gets
// the full rendered bytes, and the folder ends with a single 64.png holding them.
TEST_F(PortraitServiceTest, TwoSimultaneousRequestsBothGetTheWholePictureAndOneFileStays) {
    sources.stage("64", {R"({"look":")" + look_of("64") + R"("})", Answer::picture, Answer::not_found});
    sources.hold_renders_of("64");
    PortraitService service(config_for(sources.base()));

    std::promise<SchemeResponse> first;
    std::promise<SchemeResponse> second;
    service.handle("/64", [&first](SchemeResponse r) { first.set_value(std::move(r)); });
    service.handle("/64.png", [&second](SchemeResponse r) { second.set_value(std::move(r)); });

    // The futures are read in order, but both answers must arrive whichever completes first.
    for (auto* answer : {&first, &second}) {
        const auto response = answer->get_future().get();
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, rendered_bytes("64"));
    }
    EXPECT_EQ(sources.renders, 2);
    EXPECT_EQ(stored_files(), std::set<std::string>{"64.png"});
    EXPECT_EQ(stored("64.png"), rendered_bytes("64"));
}

// A directory named 12.png makes the disk read fail, so the request fetches from the cache source
// and still answers 200 with those bytes, while storing over the directory fails and leaves it in
// place.
TEST_F(PortraitServiceTest, AnUnusableCacheEntryIsFetchedAgainAndStillServed) {
    // A folder where N.png should be: reading and replacing it both fail.
    fs::create_directories(portraits / "12.png");
    sources.stage("12", {"", Answer::not_found, Answer::picture});
    PortraitService service(config_for(sources.base()));

    const auto response = ask(service, "/12");

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, cached_bytes("12"));
    EXPECT_EQ(stored_files(), std::set<std::string>{"12.png"});  // no temporary file left
    EXPECT_EQ(sources.cache_hits, 1);
}

// The service is destroyed as soon as handle returns; the posted work holds the shared context, so
// the answer still arrives with 200.
TEST_F(PortraitServiceTest, ARequestOutlivingItsServiceIsStillAnswered) {
    sources.stage("3", {"", Answer::not_found, Answer::picture});
    std::promise<SchemeResponse> answer;
    {
        PortraitService service(config_for(sources.base()));
        service.handle("/3", [&answer](SchemeResponse r) { answer.set_value(std::move(r)); });
    }
    EXPECT_EQ(answer.get_future().get().status, 200);
}

}  // namespace
}  // namespace pnj::portraits
