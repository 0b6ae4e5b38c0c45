// Portrait service figures: server requests for a cold fetch of 100 NPCs, then
// warm-cache answers through the handler, set against reading the same files
// directly in the same run (the floor no cache can beat).
#include "net/tests/loopback_server.hpp"
#include "portraits/portrait_service.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Ids run 1 to 100, so the handlers below turn away 20 look lookups (multiples of 5), 10 cached
// pictures (multiples of 10) and renderer requests for multiples of 7.
constexpr int npc_count = 100;
constexpr int warm_rounds = 20;  // each round asks every NPC once
constexpr int in_flight = 32;

// NPC n: a look and a rendering for most; a look the renderer has no picture
// for every seventh (then the renderer cache); no look for every fifth (only the
// renderer cache); nothing at all for every tenth.
struct Sources {
    pnj::testing::LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, int> requests_per_npc;
    std::atomic<int> requests = 0;
    std::string picture = std::string(40 * 1024, 'p');  // about a real 256 x 256 portrait

    Sources() {
        // Look lookup: NPC 3 gets {"look":"{1|3}"}, while every multiple of 5 gets 404.
        server.http.Get(R"(/npcs/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            const int id = count(req.matches[1]);
            if (id % 5 == 0) {
                res.status = 404;
            } else {
                res.set_content(R"({"look":"{1|)" + std::to_string(id) + R"(}"})", "application/json");
            }
        });
        // The look arrives as hex, two digits per character, and is decoded back to text so it can
        // be counted against the same NPC as the other two sources.
        server.http.Get(R"(/veltra/renderer/look/([0-9a-f]+)/full/1/256_256-0\.png)",
                        [this](const httplib::Request& req, httplib::Response& res) {
                            const std::string hex = req.matches[1];
                            std::string look;
                            // A trailing odd hex digit is dropped.
                            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                                look += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
                            }
                            // Strips the "{1|" prefix and the "}" suffix, e.g. "{1|42}" (size 6)
                            // gives substr(3, 2) = "42".
                            const int id = count(look.substr(3, look.size() - 4));
                            if (id % 7 == 0) {
                                res.status = 404;
                            } else {
                                res.set_content(picture, "image/png");
                            }
                        });
        // Cached renderer, the last source: only multiples of 10 are missing here.
        server.http.Get(R"(/cached_renderer/npc/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            const int id = count(req.matches[1]);
            if (id % 10 == 0) {
                res.status = 404;
            } else {
                res.set_content(picture, "image/png");
            }
        });
        // Started only after every route is registered.
        server.start();
    }

    // Every handler passes through here, so requests_per_npc adds up look, renderer and cache
    // requests per id; the map needs the mutex because handlers can run at the same time, while
    // the atomic total does not.
    int count(const std::string& id) {
        ++requests;
        std::lock_guard lock(mutex);
        ++requests_per_npc[id];
        return std::stoi(id);
    }
};

// Asks for every path, keeping at most `limit` requests in flight; returns the
// statuses and each answer's latency in microseconds.
std::pair<std::map<int, int>, std::vector<double>> ask_all(pnj::portraits::PortraitService& service,
                                                           const std::vector<std::string>& paths, int limit) {
    // A semaphore built from a counter: the loop blocks until fewer than limit answers are
    // pending, and each callback frees a slot.
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::map<int, int> statuses;
    std::vector<double> latencies;
    latencies.reserve(paths.size());
    for (const auto& path : paths) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return running < limit; });
            ++running;
        }
        const auto start = Clock::now();
        // The callback uses this function's locals by reference; the final wait for running == 0
        // is what keeps them alive until the last answer.
        service.handle(path, [&, start](pnj::SchemeResponse response) {
            const auto micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            std::lock_guard lock(mutex);
            ++statuses[response.status];
            latencies.push_back(micros);
            --running;
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running == 0; });
    return {statuses, latencies};
}

// Takes a copy to sort; for an even count it picks the upper middle, e.g. 4 values give index 2,
// and 0 for none.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[values.size() / 2];
}

// Opening at the end makes tellg the file size; the result is the bytes actually read, or 0 when
// the file cannot be opened.
std::size_t read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return 0;
    }
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::size_t>(in.gcount());
}

}  // namespace

int main() {
    // A random suffix keeps each run's cache folder apart, so the cold fetch really starts empty.
    const auto root = fs::temp_directory_path() / ("pnj-bench-portraits-" + std::to_string(std::random_device{}()));
    // Declared before the service, so the service is destroyed while the server still runs.
    Sources sources;
    pnj::portraits::PortraitService service(pnj::portraits::PortraitConfig{
        .cache_folder = root,
        .api_base_url = sources.server.base() + "/",
        .look_renderer_base = sources.server.base(),
        .portrait_cache_base = sources.server.base(),
        .user_agent = "PNJVeltra/bench",
    });

    std::vector<std::string> paths;
    for (int id = 1; id <= npc_count; ++id) {
        paths.push_back("/" + std::to_string(id) + ".png");
    }

    const auto cold_start = Clock::now();
    const auto [cold_statuses, cold_latencies] = ask_all(service, paths, 8);
    const auto cold_ms = std::chrono::duration<double, std::milli>(Clock::now() - cold_start).count();
    // The most requests any single NPC caused across the three sources during the cold fetch.
    int most_per_npc = 0;
    for (const auto& [id, count] : sources.requests_per_npc) {
        most_per_npc = std::max(most_per_npc, count);
    }
    std::printf("cold fetch of %d portraits (%d in flight): %d server requests (at most %d for one NPC), %d answered 200, "
                "%d answered 404, %.1f ms (median answer %.1f ms, slowest %.1f ms)\n",
                npc_count, in_flight, sources.requests.load(), most_per_npc, cold_statuses.contains(200) ? cold_statuses.at(200) : 0,
                cold_statuses.contains(404) ? cold_statuses.at(404) : 0, cold_ms, median(cold_latencies) / 1000,
                std::ranges::max(cold_latencies) / 1000);

    // 20 rounds of 100 paths: 2000 requests per warm pass.
    std::vector<std::string> warm_paths;
    for (int round = 0; round < warm_rounds; ++round) {
        warm_paths.insert(warm_paths.end(), paths.begin(), paths.end());
    }
    // Snapshot so that only requests made by the warm passes are reported.
    const int before_warm = sources.requests;

    // Latency: one request at a time.
    const auto [serial_statuses, serial_latencies] = ask_all(service, warm_paths, 1);
    // Throughput: many in flight, as while a result list scrolls.
    const auto warm_start = Clock::now();
    const auto [warm_statuses, warm_latencies] = ask_all(service, warm_paths, in_flight);
    const auto warm_seconds = std::chrono::duration<double>(Clock::now() - warm_start).count();
    // E.g. 2000 answers in 0.5 s give 4000 per second.
    const double answers_per_second = static_cast<double>(warm_paths.size()) / warm_seconds;

    // Floor: the same files read directly on this thread, nothing else.
    const auto floor_start = Clock::now();
    std::size_t floor_bytes = 0;
    for (const auto& path : warm_paths) {
        // "/42.png" has size 7, so substr(1, 2) gives "42".
        const auto id = path.substr(1, path.size() - 5);
        floor_bytes += read_whole(root / "portraits-256" / (id + ".png"));
        // A .missing marker counts as one byte, so NPCs without a picture still cost a filesystem
        // check.
        floor_bytes += fs::exists(root / "portraits-256" / (id + ".missing")) ? 1 : 0;
    }
    const auto floor_seconds = std::chrono::duration<double>(Clock::now() - floor_start).count();
    const double floor_per_second = static_cast<double>(warm_paths.size()) / floor_seconds;

    // Twice the path count, since the serial and the throughput passes each asked for all 2000.
    std::printf("warm cache: %zu answers, %d server requests\n", warm_paths.size() * 2,
                sources.requests.load() - before_warm);
    std::printf("warm median latency (one at a time): %.1f us\n", median(serial_latencies));
    std::printf("warm answers per second (%d in flight): %.0f; direct file reads: %.0f per second; ratio %.2f (%zu bytes read)\n",
                in_flight, answers_per_second, floor_per_second, answers_per_second / floor_per_second, floor_bytes);

    // The cache folder is temporary and removed after reporting.
    fs::remove_all(root);
    return 0;
}
