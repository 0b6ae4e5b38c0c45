/*
 * Runs the simulated game-data service on an httplib server. install registers GET routes for
 * pages, records, renderers, the update manifest and uploaded files, each wrapped by serve, which
 * applies the current latency and possibly one injected fault around the real answer. Shared state
 * sits behind mutex_, while the cache of matching positions has its own matchingMutex_. Routes
 * under /__admin/ bypass serve and the stats; a test uses them to replace faults, version,
 * manifest and files or to reset to the start state.
 */
#include "server.hpp"

#include "gzip_bomb.hpp"
#include "paging.hpp"
#include "portraits.hpp"
#include "query.hpp"
#include "update_feed.hpp"

#include <charconv>
#include <chrono>
#include <regex>
#include <thread>

namespace sim {
namespace {

// Just over 2 MiB: 2 × 1024 × 1024 + 1024 = 2098176 bytes.
constexpr std::size_t kOversizedBytes = 2 * 1024 * 1024 + 1024;
constexpr std::string_view kHtmlPage =
    "<!DOCTYPE html><html><head><title>Maintenance</title></head><body><h1>Service en maintenance</h1></body></html>\n";

std::string rawQuery(const httplib::Request &req) {
  const auto mark = req.target.find('?');
  // Reads the query from the raw target instead of the library's parsed parameters, so
  // parseQueryString sees the pairs in their order and does its own decoding.
  return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

std::string errorBody(std::string_view name, int code, std::string_view message) {
  return Json{{"name", name}, {"message", message}, {"code", code}}.dump();
}

std::optional<std::int64_t> parseId(std::string_view text) {
  std::int64_t id = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return id;
}

void sleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Starts like a PNG so only its size gives it away.
std::string oversizedPicture() {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  bytes.resize(kOversizedBytes, '\x42');
  return bytes;
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

void setJson(httplib::Response &res, int status, const std::string &body) {
  res.status = status;
  res.set_content(body, "application/json");
}

} // namespace

// startVersion_ comes from a version in the start faults when there is one, else from dataVersion.
// faultRng_ is seeded with the data seed, so the same requests draw the same faults in every run.
Simulator::Simulator(Dataset data, std::uint64_t seed, Json dataVersion, Faults faults)
    : data_(std::move(data)), seed_(seed),
      startVersion_(faults.version.value_or(std::move(dataVersion))), startFaults_(std::move(faults)),
      faultRng_(seed), version_(startVersion_) {
  faults_ = startFaults_;
  for (auto endpoint : kEndpointPaths) {
    auto &index = indexById_[std::string(endpoint)];
    const auto &records = *data_.endpoint(endpoint);
    // Records without an integer id are left out of the index and can only appear in pages; for a
    // repeated id, emplace keeps the first record.
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i]["id"].is_number_integer()) index.emplace(records[i]["id"].get<std::int64_t>(), i);
  }
}

void Simulator::setBaseUrl(std::string baseUrl) {
  std::lock_guard lock(mutex_);
  baseUrl_ = std::move(baseUrl);
}

std::optional<std::int64_t> Simulator::npcIdOf(const std::string &path) const {
  static const std::regex npc(R"(^/npcs/(\d+)$)");
  static const std::regex cached(R"(^/cached_renderer/npc/(\d+)\.png$)");
  static const std::regex look(R"(^/veltra/renderer/look/([0-9a-fA-F]*)/)");
  if (!path.starts_with("/npcs/") && !path.starts_with("/cached_renderer/") && !path.starts_with("/veltra/"))
    return std::nullopt;
  std::smatch m;
  if (std::regex_search(path, m, npc) || std::regex_search(path, m, cached)) return parseId(m[1].str());
  // A look path is mapped back to its NPC through the decoded look text, so a look request carries
  // the same NPC id as /npcs/ID and its cached portrait.
  if (std::regex_search(path, m, look)) {
    const auto text = textOfHex(m[1].str());
    if (!text) return std::nullopt;
    if (const auto it = data_.npcIdByLook.find(*text); it != data_.npcIdByLook.end()) return it->second;
  }
  return std::nullopt;
}

Simulator::Scenario Simulator::takeScenario(const httplib::Request &req) {
  // The NPC id is found before the lock is taken. The fault draw and the copy of faults_ happen
  // together under the lock, so a request keeps one consistent fault set even if /__admin/faults
  // replaces it mid-request.
  const auto npcId = npcIdOf(req.path);
  std::lock_guard lock(mutex_);
  Scenario scenario;
  scenario.fault = takeFault(faults_.rules, req.path, npcId, faultRng_);
  scenario.latencyMs = faults_.latencyMs;
  scenario.faults = faults_;
  return scenario;
}

void Simulator::serve(const httplib::Request &req, httplib::Response &res, const Producer &produce) {
  const auto scenario = takeScenario(req);
  sleepMs(scenario.latencyMs);
  const auto answerNormally = [&] {
    auto answer = produce(req, scenario.faults);
    res.status = answer.status;
    res.set_content(std::move(answer.body), answer.contentType);
  };
  // Without a fault the producer's answer goes out unchanged, after the latency delay that applies
  // to every request.
  if (!scenario.fault) return answerNormally();
  const auto &fault = *scenario.fault;
  switch (fault.kind) {
  case FaultKind::Status:
    setJson(res, fault.status, errorBody("SimulatedError", fault.status, "simulated failure"));
    return;
  case FaultKind::Html:
    res.status = 200;
    res.set_content(std::string(kHtmlPage), "text/html; charset=utf-8");
    return;
  case FaultKind::BadShape:
    setJson(res, 200, badShapeBody(pathKind(req.method, req.path)));
    return;
  case FaultKind::Redirect:
    res.set_redirect(fault.location, 302);
    res.set_content("<a href=\"" + fault.location + "\">moved</a>", "text/html");
    return;
  case FaultKind::DeepNesting: {
    // Deep nesting, long names and gzip padding wrap the real answer, so the underlying data stays
    // correct and only its form changes.
    const auto answer = produce(req, scenario.faults);
    setJson(res, answer.status, withDeepMember(answer.body, fault.depth));
    return;
  }
  case FaultKind::GzipBomb: {
    auto answer = produce(req, scenario.faults);
    res.status = answer.status;
    res.set_header("Content-Encoding", "gzip");
    auto stream = std::make_shared<PaddedGzip>(static_cast<std::uint64_t>(addedBytes(fault)), std::move(answer.body));
    // Meant for the API's JSON answers; not the bare "application/json", which the server
    // library would compress a second time for a client that accepts gzip.
    res.set_chunked_content_provider("application/json; charset=utf-8", [stream](std::size_t, httplib::DataSink &sink) {
      // Each call pulls one piece from the stream and calls done once the stream reports finished.
      // A failed write returns false, which ends the response.
      const auto piece = stream->next();
      if (!piece.empty() && !sink.write(piece.data(), piece.size())) return false;
      if (stream->finished()) sink.done();
      return true;
    });
    return;
  }
  case FaultKind::LongName: {
    const auto answer = produce(req, scenario.faults);
    setJson(res, answer.status, withLongName(answer.body, addedBytes(fault)));
    return;
  }
  case FaultKind::Oversized:
    res.status = 200;
    // Sent with a known length. OversizedChunked sends the same bytes in 64 KiB chunks with no
    // length up front.
    res.set_content(oversizedPicture(), "image/png");
    return;
  case FaultKind::OversizedChunked: {
    res.status = 200;
    auto bytes = std::make_shared<std::string>(oversizedPicture());
    res.set_chunked_content_provider("image/png", [bytes](std::size_t offset, httplib::DataSink &sink) {
      constexpr std::size_t kChunk = 64 * 1024;
      if (offset >= bytes->size()) {
        sink.done();
        return true;
      }
      return sink.write(bytes->data() + offset, std::min(kChunk, bytes->size() - offset));
    });
    return;
  }
  case FaultKind::Hang:
    // Hang only delays: the answer is still the normal one, sent fault.ms later and after the
    // latency.
    sleepMs(fault.ms);
    return answerNormally();
  case FaultKind::Truncate:
  case FaultKind::SlowBody: {
    auto answer = produce(req, scenario.faults);
    res.status = answer.status;
    auto body = std::make_shared<std::string>(std::move(answer.body));
    const bool truncate = fault.kind == FaultKind::Truncate;
    // SlowBody sends about ten pieces with fault.ms / 10 before each. For example, a 95-byte body
    // with ms 2000 gives pieces of (95 + 9) / 10 = 10 bytes (the last one 5) with 200 ms pauses,
    // about 2 s in all.
    const int pauseMs = fault.ms / 10;
    // The content provider announces the full length, so a truncated body is short of its
    // Content-Length.
    res.set_content_provider(body->size(), answer.contentType,
                             [body, truncate, pauseMs](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                               if (truncate) {
                                 // Half the announced bytes; failing the provider drops the connection.
                                 if (offset == 0) sink.write(body->data(), body->size() / 2);
                                 return false;
                               }
                               const auto piece = std::max<std::size_t>(1, (body->size() + 9) / 10);
                               sleepMs(pauseMs);
                               return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
                             });
    return;
  }
  }
}

Simulator::Answer Simulator::page(const httplib::Request &req, const std::string &endpoint, const Faults &faults) const {
  const auto query = parsePageQuery(parseQueryString(rawQuery(req)));
  if (!query) return {400, errorBody("BadRequest", 400, query.error())};
  // total is replaced only after pageOf has sliced the data, so announcedTotal can report a larger
  // count while the items stay real.
  auto answer = pageOf(*data_.endpoint(endpoint), *matching(endpoint, *query), *query, populatedFields(endpoint));
  answer["total"] = announcedTotal(faults, endpoint, answer["total"].get<std::int64_t>());
  return {200, answer.dump()};
}

std::shared_ptr<const std::vector<std::size_t>> Simulator::matching(const std::string &endpoint,
                                                                     const PageQuery &query) const {
  constexpr std::size_t kCacheLimit = 256;
  const auto key = endpoint + selectionKey(query);
  {
    std::lock_guard lock(matchingMutex_);
    // The lock is not held while matching, so two threads may compute the same key; emplace keeps
    // whichever entry lands first.
    if (const auto it = matchingCache_.find(key); it != matchingCache_.end()) return it->second;
  }
  auto positions = std::make_shared<const std::vector<std::size_t>>(matchingRecords(*data_.endpoint(endpoint), query));
  std::lock_guard lock(matchingMutex_);
  // A full cache is emptied at once instead of evicting one entry; callers still holding a
  // shared_ptr keep their positions alive.
  if (matchingCache_.size() >= kCacheLimit) matchingCache_.clear();
  matchingCache_.emplace(key, positions);
  return positions;
}

Simulator::Answer Simulator::record(const httplib::Request &req, const std::string &endpoint,
                                    std::string_view idText) const {
  // Only $select is used for a single record, but a malformed query still answers 400 before the
  // id is looked at.
  const auto query = parsePageQuery(parseQueryString(rawQuery(req)));
  if (!query) return {400, errorBody("BadRequest", 400, query.error())};
  const auto id = parseId(idText);
  const auto &index = indexById_.at(endpoint);
  const auto it = id ? index.find(*id) : index.end();
  if (it == index.end()) {
    // An id the route accepted but int64 cannot hold is shown as sent, e.g. 'No record found for
    // id '99999999999999999999''.
    const auto shown = id ? std::to_string(*id) : std::string(idText);
    return {404, errorBody("NotFound", 404, "No record found for id '" + shown + "'")};
  }
  return {200, selectFields((*data_.endpoint(endpoint))[it->second], query->select, populatedFields(endpoint)).dump()};
}

Simulator::Answer Simulator::lookRendering(const std::string &hex) const {
  const auto look = textOfHex(hex);
  if (!look) return {400, errorBody("BadRequest", 400, "look is not hexadecimal"), "application/json"};
  if (look->empty()) return {404, errorBody("NotFound", 404, "empty look")};
  const auto it = data_.npcIdByLook.find(*look);
  if (it == data_.npcIdByLook.end())
    return {200, portraitPng(seed_, static_cast<std::int64_t>(fnv1a(*look) >> 1), PictureStyle::Rendered), "image/png"};
  if (!portraitSources(seed_, it->second).renderer) return {404, errorBody("NotFound", 404, "cannot render this look")};
  return {200, portraitPng(seed_, it->second, PictureStyle::Rendered), "image/png"};
}

Simulator::Answer Simulator::cachedPortrait(std::int64_t id) const {
  if (!indexById_.at("npcs").contains(id) || !portraitSources(seed_, id).cache)
    return {404, errorBody("NotFound", 404, "no cached portrait")};
  return {200, portraitPng(seed_, id, PictureStyle::Cached), "image/png"};
}

void Simulator::install(httplib::Server &server) {
  // Adds CORS headers to the default headers, so a browser page on another origin can read the
  // answers.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "*"}});
  server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
    if (req.path.starts_with("/__admin/")) return httplib::Server::HandlerResponse::Unhandled;
    {
      std::lock_guard lock(mutex_);
      // Stats count every non-admin request before routing, preflights and unmatched paths
      // included.
      stats_.record(req.method, req.path, req.target);
    }
    if (req.method != "OPTIONS") return httplib::Server::HandlerResponse::Unhandled;
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
    const auto asked = req.get_header_value("Access-Control-Request-Headers");
    res.set_header("Access-Control-Allow-Headers", asked.empty() ? "*" : asked);
    res.set_header("Access-Control-Max-Age", "600");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
    // Only an empty 404 from the library is replaced with the API's JSON error; handler answers
    // keep their own bodies.
    if (res.body.empty() && res.status == 404) res.set_content(errorBody("NotFound", 404, "Page not found"), "application/json");
  });

  // Every route registered through route goes through serve, so latency and faults apply to all of
  // them.
  const auto route = [this, &server](const std::string &pattern, auto producer) {
    server.Get(pattern, [this, producer](const httplib::Request &req, httplib::Response &res) {
      serve(req, res, producer);
    });
  };

  for (auto endpoint : kEndpointPaths) {
    const std::string name(endpoint);
    route("/" + name, [this, name](const httplib::Request &req, const Faults &faults) { return page(req, name, faults); });
    // -? lets a negative id reach record, where it is looked up like any other.
    route("/" + name + R"(/(-?\d+))", [this, name](const httplib::Request &req, const Faults &) {
      return record(req, name, req.matches[1].str());
    });
  }
  route("/version", [this](const httplib::Request &, const Faults &) {
    std::lock_guard lock(mutex_);
    return Answer{200, version_.dump()};
  });
  route(R"(/veltra/renderer/look/([^/]*)/full/1/(\d+)_(\d+)-0\.png)",
        [this](const httplib::Request &req, const Faults &) { return lookRendering(req.matches[1].str()); });
  route(R"(/cached_renderer/npc/(\d{1,12})\.png)", [this](const httplib::Request &req, const Faults &) {
    // \d{1,12} allows at most 12 digits, which always fit an int64, so parseId cannot fail here.
    return cachedPortrait(*parseId(req.matches[1].str()));
  });
  route("/pnj/latest.json", [this](const httplib::Request &, const Faults &) {
    std::lock_guard lock(mutex_);
    // A manifest posted through /__admin/update-manifest is returned verbatim. Otherwise a default
    // one is built from baseUrl_, so setBaseUrl should run before clients ask for it.
    return Answer{200, manifest_.value_or(defaultManifest(baseUrl_).dump(2))};
  });
  route("/tools/pnj", [this](const httplib::Request &, const Faults &) {
    std::lock_guard lock(mutex_);
    return Answer{200, downloadPageHtml(baseUrl_), "text/html; charset=utf-8"};
  });
  route("/files/([^/]+)", [this](const httplib::Request &req, const Faults &) {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(req.matches[1].str());
    if (it == files_.end()) return Answer{404, errorBody("NotFound", 404, "no such file")};
    return Answer{200, it->second, "application/octet-stream"};
  });
  installAdmin(server);
}

void Simulator::resetToStart() {
  std::lock_guard lock(mutex_);
  faults_ = startFaults_;
  // Reseeding faultRng_ makes the fault sequence after a reset repeat the one from startup.
  faultRng_ = Rng(seed_);
  version_ = startVersion_;
  manifest_.reset();
  files_.clear();
  stats_ = RequestStats();
}

// Admin routes are registered directly instead of through route, so they never get latency or
// faults, and the pre-routing handler leaves them out of the stats.
void Simulator::installAdmin(httplib::Server &server) {
  const auto ok = [](httplib::Response &res) { setJson(res, 200, R"({"ok":true})"); };
  const auto bad = [](httplib::Response &res, const std::string &message) {
    setJson(res, 400, Json{{"error", message}}.dump());
  };
  const auto parseBody = [](const httplib::Request &req) { return Json::parse(req.body, nullptr, false); };

  server.Get("/__admin/stats", [this](const httplib::Request &, httplib::Response &res) {
    std::lock_guard lock(mutex_);
    setJson(res, 200, stats_.toJson().dump());
  });
  server.Get("/__admin/faults", [this](const httplib::Request &, httplib::Response &res) {
    std::lock_guard lock(mutex_);
    setJson(res, 200, faultsToJson(faults_).dump());
  });
  server.Post("/__admin/faults", [this, ok, bad, parseBody](const httplib::Request &req, httplib::Response &res) {
    // The document is checked before the lock is taken, and on error the current faults stay in
    // place. A version inside the document also replaces the served version.
    auto faults = parseFaults(parseBody(req));
    if (!faults) return bad(res, faults.error());
    std::lock_guard lock(mutex_);
    if (faults->version) version_ = *faults->version;
    faults_ = std::move(*faults);
    ok(res);
  });
  server.Post("/__admin/reset", [this, ok](const httplib::Request &, httplib::Response &res) {
    resetToStart();
    ok(res);
  });
  server.Post("/__admin/version", [this, ok, bad, parseBody](const httplib::Request &req, httplib::Response &res) {
    const auto body = parseBody(req);
    if (!body.is_object() || !body.contains("version")) return bad(res, R"(expected {"version": ...})");
    std::lock_guard lock(mutex_);
    version_ = body["version"];
    ok(res);
  });
  server.Post("/__admin/update-manifest", [this, ok](const httplib::Request &req, httplib::Response &res) {
    std::lock_guard lock(mutex_);
    // Stored verbatim without any JSON check, so a test can serve a broken manifest.
    manifest_ = req.body;
    ok(res);
  });
  server.Put("/__admin/files/([^/]+)", [this, ok, bad](const httplib::Request &req, httplib::Response &res) {
    const auto name = req.matches[1].str();
    // A rejected name answers 400 and stores nothing; an accepted one replaces any file of that
    // name.
    if (!isSafeFileName(name)) return bad(res, "file names are letters, digits, '.', '-' and '_'");
    std::lock_guard lock(mutex_);
    files_[name] = req.body;
    ok(res);
  });
}

} // namespace sim
