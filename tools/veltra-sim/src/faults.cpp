/*
 * Parses a JSON fault document into `Faults`, writes `Faults` back out as JSON, picks the rule
 * that applies to each request, and builds the altered bodies that some fault kinds serve.
 * `parseFaults` reads the top-level members and hands each entry of "rules" to `parseRule`. It
 * folds the fail* members into one extra status rule placed first. Both parsers reject any member
 * they do not know, so a misspelt key is an error rather than being ignored. `takeFault` checks
 * the rules in their stored order and decrements the matched rule's `next` in place, so that
 * vector is state shared across requests.
 */
#include "faults.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace sim {
namespace {

// The single table between fault names and kinds: `parseRule` looks names up in it, and
// `faultsToJson` looks kinds up in it and uses the result without checking, so every `FaultKind`
// needs an entry here.
constexpr std::array<std::pair<std::string_view, FaultKind>, 12> kKindNames = {{
    {"status", FaultKind::Status},
    {"hang", FaultKind::Hang},
    {"truncate", FaultKind::Truncate},
    {"html", FaultKind::Html},
    {"badShape", FaultKind::BadShape},
    {"oversized", FaultKind::Oversized},
    {"oversizedChunked", FaultKind::OversizedChunked},
    {"redirect", FaultKind::Redirect},
    {"slowBody", FaultKind::SlowBody},
    {"deepNesting", FaultKind::DeepNesting},
    {"gzipBomb", FaultKind::GzipBomb},
    {"longName", FaultKind::LongName},
}};

// Reads `object.at(key)`, so the key must be present; callers only ask for keys they have just
// seen while iterating. Only JSON integers pass, so 3.0 or "3" is rejected. The error message
// names the key and its allowed range.
std::expected<std::int64_t, std::string> integerMember(const Json &object, const char *key, std::int64_t min,
                                                       std::int64_t max) {
  const auto &value = object.at(key);
  if (!value.is_number_integer() || value.get<std::int64_t>() < min || value.get<std::int64_t>() > max)
    return std::unexpected(std::string(key) + " must be an integer from " + std::to_string(min) + " to " +
                           std::to_string(max));
  return value.get<std::int64_t>();
}

// Each member is checked on its own and any unknown key is an error. Members the kind does not use
// are still validated and stored.
std::expected<FaultRule, std::string> parseRule(const Json &json) {
  if (!json.is_object()) return std::unexpected("a rule must be an object");
  FaultRule rule;
  for (const auto &[key, value] : json.items()) {
    if (key == "kind") {
      // Compares the JSON value with each name, so a kind that is not a string matches nothing and
      // is reported as unknown, shown as its JSON dump.
      const auto found = std::ranges::find_if(kKindNames, [&](const auto &p) { return value == p.first; });
      if (found == kKindNames.end()) return std::unexpected("unknown fault kind: " + value.dump());
      rule.kind = found->second;
    } else if (key == "status") {
      const auto n = integerMember(json, "status", 100, 599);
      if (!n) return std::unexpected(n.error());
      rule.status = static_cast<int>(*n);
    } else if (key == "ms") {
      const auto n = integerMember(json, "ms", 0, 3'600'000);
      if (!n) return std::unexpected(n.error());
      rule.ms = static_cast<int>(*n);
    } else if (key == "next") {
      // 0 is accepted and gives a rule that never fires, because `takeFault` skips rules with no
      // uses left.
      const auto n = integerMember(json, "next", 0, INT64_MAX);
      if (!n) return std::unexpected(n.error());
      rule.next = *n;
    } else if (key == "rate") {
      // Integers pass too, so 0 and 1 are accepted as written.
      if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 1)
        return std::unexpected("rate must be a number from 0 to 1");
      rule.rate = value.get<double>();
    } else if (key == "location") {
      // It goes out as a header value.
      if (!value.is_string() || value.get<std::string>().empty() ||
          value.get<std::string>().find_first_of("\r\n") != std::string::npos)
        return std::unexpected("location must be a text of one line");
      rule.location = value.get<std::string>();
    } else if (key == "depth") {
      const auto n = integerMember(json, "depth", 1, 10'000'000);
      if (!n) return std::unexpected(n.error());
      rule.depth = static_cast<int>(*n);
    } else if (key == "bytes") {
      // Up to 16 GiB: past any cap a client could hold, still a bound on how long a bomb streams.
      const auto n = integerMember(json, "bytes", 0, std::int64_t{1} << 34);
      if (!n) return std::unexpected(n.error());
      rule.bytes = *n;
    } else if (key == "pathPrefix") {
      if (!value.is_string()) return std::unexpected("pathPrefix must be a text");
      rule.pathPrefix = value.get<std::string>();
    } else if (key == "npcIds") {
      if (!value.is_array() || !std::ranges::all_of(value, [](const Json &v) { return v.is_number_integer(); }))
        return std::unexpected("npcIds must be an array of integers");
      rule.npcIds = value.get<std::vector<std::int64_t>>();
    } else {
      return std::unexpected("unknown rule member: " + key);
    }
  }
  // Checked after the loop because the members can come in any order. Without this check a rule
  // with no kind would silently become a status rule.
  if (!json.contains("kind")) return std::unexpected("a rule needs a kind");
  return rule;
}

} // namespace

std::expected<Faults, std::string> parseFaults(const Json &document) {
  if (!document.is_object()) return std::unexpected("faults must be a JSON object");
  Faults faults;
  // Collects the fail* members under their rule names, for example failNext becomes next.
  // `parseRule` then validates them, so its errors name the rule key: "status must be an integer
  // from 100 to 599" also covers failStatus.
  Json shorthand = Json::object();
  for (const auto &[key, value] : document.items()) {
    if (key == "latencyMs") {
      const auto n = integerMember(document, "latencyMs", 0, 600'000);
      if (!n) return std::unexpected(n.error());
      faults.latencyMs = static_cast<int>(*n);
    } else if (key == "rules") {
      if (!value.is_array()) return std::unexpected("rules must be an array");
      for (const auto &r : value) {
        auto rule = parseRule(r);
        if (!rule) return std::unexpected(rule.error());
        faults.rules.push_back(std::move(*rule));
      }
    } else if (key == "hugeTotals") {
      if (!value.is_boolean()) return std::unexpected("hugeTotals must be true or false");
      faults.hugeTotals = value.get<bool>();
    } else if (key == "totals") {
      if (!value.is_object()) return std::unexpected("totals must be an object");
      for (const auto &[endpoint, total] : value.items()) {
        if (!total.is_number_integer() || total.get<std::int64_t>() < 0)
          return std::unexpected("totals." + endpoint + " must be an integer ≥ 0");
        faults.totals[endpoint] = total.get<std::int64_t>();
      }
    } else if (key == "version") {
      // Any JSON value is kept as it is, null included, and replaces the data version answer.
      faults.version = value;
    } else if (key == "failStatus" || key == "failNext" || key == "failRate" || key == "failPathPrefix") {
      static const std::map<std::string, std::string> ruleKey = {
          {"failStatus", "status"}, {"failNext", "next"}, {"failRate", "rate"}, {"failPathPrefix", "pathPrefix"}};
      shorthand[ruleKey.at(key)] = value;
    } else {
      return std::unexpected("unknown faults member: " + key);
    }
  }
  // Placed first because `takeFault` returns the first rule that matches. For example,
  // {"failStatus":500,"rules":[…]} puts a status-500 rule ahead of every listed rule.
  if (!shorthand.empty()) {
    shorthand["kind"] = "status";
    auto rule = parseRule(shorthand);
    if (!rule) return std::unexpected(rule.error());
    faults.rules.insert(faults.rules.begin(), std::move(*rule));
  }
  return faults;
}

// Writes every field of every rule, including fields its kind ignores. `bytes` is written as
// `addedBytes`, so a missing value appears as its kind's default, while missing `next` and `rate`
// appear as null.
Json faultsToJson(const Faults &faults) {
  Json rules = Json::array();
  for (const auto &r : faults.rules) {
    const auto name = std::ranges::find(kKindNames, r.kind, &std::pair<std::string_view, FaultKind>::second)->first;
    Json rule{{"kind", name},         {"status", r.status}, {"ms", r.ms},
              {"location", r.location}, {"depth", r.depth},   {"bytes", addedBytes(r)},
              {"pathPrefix", r.pathPrefix}, {"npcIds", r.npcIds}};
    rule["next"] = r.next ? Json(*r.next) : Json(nullptr);
    rule["rate"] = r.rate ? Json(*r.rate) : Json(nullptr);
    rules.push_back(std::move(rule));
  }
  Json json{{"latencyMs", faults.latencyMs}, {"rules", std::move(rules)}, {"hugeTotals", faults.hugeTotals},
            {"totals", faults.totals}};
  json["version"] = faults.version.value_or(Json(nullptr));
  return json;
}

// Checks run from cheapest to dearest: spent `next`, then path prefix, then NPC filter, then the
// `rate` roll. So `rng` is drawn from only for requests that already match, and `next` is used
// only when the roll passes. With `next` 3, three matching requests fail and later ones fall
// through to the next rule. A rule with `npcIds` skips requests that carry no NPC id. The caller
// gets a copy whose `next` is already decremented.
std::optional<FaultRule> takeFault(std::vector<FaultRule> &rules, std::string_view path,
                                   std::optional<std::int64_t> npcId, Rng &rng) {
  for (auto &rule : rules) {
    if (rule.next && *rule.next == 0) continue;
    if (!path.starts_with(rule.pathPrefix)) continue;
    if (!rule.npcIds.empty() && (!npcId || std::ranges::find(rule.npcIds, *npcId) == rule.npcIds.end())) continue;
    if (rule.rate && !rng.chance(*rule.rate)) continue;
    if (rule.next) --*rule.next;
    return rule;
  }
  return std::nullopt;
}

// Kinds other than LongName fall back to the bomb size, including kinds that never use it.
std::int64_t addedBytes(const FaultRule &rule) {
  if (rule.bytes) return *rule.bytes;
  return rule.kind == FaultKind::LongName ? kDefaultLongNameBytes : kDefaultBombBytes;
}

// An explicit per-endpoint total, keyed by the path without a slash such as "npcs", takes
// precedence over `hugeTotals`. With `hugeTotals` on, a true total of 400 is announced as 2400.
std::int64_t announcedTotal(const Faults &faults, std::string_view endpoint, std::int64_t trueTotal) {
  if (const auto it = faults.totals.find(std::string(endpoint)); it != faults.totals.end()) return it->second;
  return faults.hugeTotals ? trueTotal * 6 : trueTotal;
}

// "version" gets a bare number, "npc" gets an object whose `look` is a number, and page endpoints
// get a page whose `total` is text and whose `data` is an object. Any other kind gets an empty
// array.
std::string badShapeBody(std::string_view kind) {
  if (kind == "version") return "103";
  if (kind == "npc") return R"({"look":42})";
  if (kind == "npcs" || kind == "quest-objectives" || kind == "subareas" || kind == "areas" || kind == "hints")
    return R"({"total":"many","limit":50,"skip":0,"data":{"0":{}}})";
  return "[]";
}

// The nested arrays are only ever text. The body is parsed without exceptions, and only to learn
// whether it is an object.
std::string withDeepMember(std::string_view body, int depth) {
  std::string deep(static_cast<std::size_t>(depth), '[');
  deep.append(static_cast<std::size_t>(depth), ']');
  const auto document = Json::parse(body, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return deep;
  // The member is spliced in before the body's last '}'. With depth 2, {"a":1} becomes
  // {"a":1,"nested":[[]]} and {} becomes {"nested":[[]]}.
  std::string nested(body.substr(0, body.rfind('}')));
  nested += document.empty() ? "\"nested\":" : ",\"nested\":";
  nested += deep;
  nested += '}';
  return nested;
}

// The body changes only when it is an object with a "data" array.
std::string withLongName(std::string_view body, std::int64_t length) {
  auto page = Json::parse(body, nullptr, false);
  if (page.is_discarded() || !page.is_object() || !page.contains("data") || !page["data"].is_array())
    return std::string(body);
  for (auto &record : page["data"]) {
    if (!record.is_object() || !record.contains("name")) continue;
    // A name that is not an object is replaced by an empty one, so that record keeps only the long
    // "fr" text.
    if (!record["name"].is_object()) record["name"] = Json::object();
    record["name"]["fr"] = std::string(static_cast<std::size_t>(length), 'a');
    // Returns after the first record that has a name. When no record has one, the body is returned
    // unchanged.
    return page.dump();
  }
  return std::string(body);
}

} // namespace sim
