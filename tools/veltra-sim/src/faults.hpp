#pragma once

#include "dataset.hpp"
#include "rng.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class FaultKind {
  Status,           // answer with `status` and a JSON error body
  Hang,             // hold the request `ms`, then answer normally
  Truncate,         // announce the full length, send half, drop the connection
  Html,             // 200 with an HTML page instead of the expected body
  BadShape,         // 200 with JSON of the wrong shape for the route
  Oversized,        // a picture over 2 MiB with its Content-Length
  OversizedChunked, // the same picture sent chunked, without a length
  Redirect,         // 302 to `location` (by default the download page)
  SlowBody,         // the normal body, trickled out over `ms`
  DeepNesting,      // the normal JSON answer with one more member nested `depth` levels deep
  GzipBomb,         // the normal answer after `bytes` spaces, gzip-compressed and chunked: ~1000 times smaller on the wire
  LongName,         // a page whose first named record has a French name of `bytes` letters
};

inline constexpr std::string_view kDefaultRedirectLocation = "/tools/pnj";
// 300 KB of brackets: far under any size cap, far past any stack.
inline constexpr int kDefaultNestingDepth = 150'000;
// Decoded size of a gzipBomb's padding: about 1 MiB on the wire.
inline constexpr std::int64_t kDefaultBombBytes = std::int64_t{1} << 30;
// A name of megabytes, as a hostile or broken API could send.
inline constexpr std::int64_t kDefaultLongNameBytes = 50'000'000;
struct FaultRule {
  FaultKind kind = FaultKind::Status;
  int status = 503;
  int ms = 0;
  std::string location{kDefaultRedirectLocation}; // where a redirect points: a path or a whole URL
  int depth = kDefaultNestingDepth;                // levels of a deepNesting member
  std::optional<std::int64_t> bytes;                // size a gzipBomb or longName adds; none: its kind's default
  std::optional<std::int64_t> next; // uses left; none: every matching request
  std::optional<double> rate;       // chance per matching request; none: always
  std::string pathPrefix;           // empty: every path
  std::vector<std::int64_t> npcIds; // empty: every request; else only requests about these NPCs
};

struct Faults {
  int latencyMs = 0;
  std::vector<FaultRule> rules;
  bool hugeTotals = false;                      // every page total × 6, past the client's page cap
  std::map<std::string, std::int64_t> totals;   // announced total per endpoint path
  std::optional<Json> version;                  // replaces the data version answer
};

// Reads a fault document:
// {"latencyMs":20, "failStatus":503, "failNext":3, "failRate":0.1, "failPathPrefix":"/npcs",
//  "hugeTotals":true, "totals":{"npcs":75000}, "version":"1.0.4",
//  "rules":[{"kind":"hang","ms":20000,"next":1,"pathPrefix":"/hints","npcIds":[12]},
//           {"kind":"redirect","location":"/files/mirror","pathPrefix":"/files/app"},
//           {"kind":"deepNesting","depth":150000,"pathPrefix":"/pnj/"},
//           {"kind":"gzipBomb","bytes":1073741824,"pathPrefix":"/version"}]}
// The fail* members are a shorthand for one "status" rule.
std::expected<Faults, std::string> parseFaults(const Json &document);

Json faultsToJson(const Faults &faults);

// The first rule that applies to this request, if any; uses one of its
// `next` and rolls its `rate` on `rng`, so the order of requests alone
// decides which ones fail.
std::optional<FaultRule> takeFault(std::vector<FaultRule> &rules, std::string_view path,
                                   std::optional<std::int64_t> npcId, Rng &rng);

// The size a gzipBomb or a longName rule adds: its `bytes`, else its kind's default.
std::int64_t addedBytes(const FaultRule &rule);

// The total a page announces for an endpoint under these faults.
std::int64_t announcedTotal(const Faults &faults, std::string_view endpoint, std::int64_t trueTotal);

// A body of the wrong shape for the kind of route (see pathKind).
std::string badShapeBody(std::string_view kind);

// `body` with one more member, "nested", holding arrays nested `depth` levels deep, when
// it is a JSON object; otherwise those arrays alone. Built as text: the simulator never
// holds the deep value as a document.
std::string withDeepMember(std::string_view body, int depth);

// A page answer whose first record with a "name" member has that name's "fr" replaced by
// `length` letters; any other body as it is.
std::string withLongName(std::string_view body, std::int64_t length);

} // namespace sim
