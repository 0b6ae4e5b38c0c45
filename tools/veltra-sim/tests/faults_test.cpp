/*
 * Tests fault parsing, rule selection and the body rewriters. parseFaults turns admin JSON into
 * Faults with per-kind defaults or an error text; takeFault picks and spends the first rule
 * matching a path and NPC id, rolling rates on an Rng; announcedTotal chooses the total a page
 * claims; badShapeBody, withDeepMember and withLongName build altered bodies. Each test parses its
 * own rules and seeds its own Rng, so no test depends on another.
 */
#include "faults.hpp"

#include <gtest/gtest.h>

namespace sim {
namespace {

Faults parsed(const char *text) {
  // A parse failure fails the test with the parser's message, and empty Faults are returned so
  // later checks fail instead of throwing.
  auto faults = parseFaults(Json::parse(text));
  EXPECT_TRUE(faults.has_value()) << text << ": " << (faults ? "" : faults.error());
  return faults.value_or(Faults{});
}

TEST(ParseFaults, ReadsEveryMember) {
  const auto f = parsed(R"({"latencyMs":20,"hugeTotals":true,"totals":{"npcs":75000},"version":"1.0.4",
    "rules":[{"kind":"hang","ms":20000,"next":1,"pathPrefix":"/hints"},
             {"kind":"oversizedChunked","npcIds":[12,13],"rate":0.5}]})");
  EXPECT_EQ(f.latencyMs, 20);
  EXPECT_TRUE(f.hugeTotals);
  EXPECT_EQ(f.totals.at("npcs"), 75000);
  EXPECT_EQ(f.version, Json("1.0.4"));
  ASSERT_EQ(f.rules.size(), 2u);
  EXPECT_EQ(f.rules[0].kind, FaultKind::Hang);
  EXPECT_EQ(f.rules[0].ms, 20000);
  EXPECT_EQ(f.rules[0].next, 1);
  EXPECT_EQ(f.rules[0].pathPrefix, "/hints");
  EXPECT_EQ(f.rules[1].kind, FaultKind::OversizedChunked);
  EXPECT_EQ(f.rules[1].npcIds, (std::vector<std::int64_t>{12, 13}));
  EXPECT_EQ(f.rules[1].rate, 0.5);
  // next stays empty when not given; the TakeFault tests show such a rule matching without running
  // out.
  EXPECT_FALSE(f.rules[1].next.has_value());
}

TEST(ParseFaults, ReadsWhereARedirectPointsAndHowDeepANestingGoes) {
  const auto f = parsed(R"({"rules":[{"kind":"redirect","location":"/files/mirror","pathPrefix":"/files/app"},
    {"kind":"deepNesting","depth":200000},{"kind":"redirect"},{"kind":"deepNesting"}]})");
  ASSERT_EQ(f.rules.size(), 4u);
  EXPECT_EQ(f.rules[0].location, "/files/mirror");
  EXPECT_EQ(f.rules[1].kind, FaultKind::DeepNesting);
  EXPECT_EQ(f.rules[1].depth, 200000);
  // A redirect with no location gets "/tools/pnj", the download page route; a deepNesting with no
  // depth gets kDefaultNestingDepth.
  EXPECT_EQ(f.rules[2].location, "/tools/pnj");
  EXPECT_EQ(f.rules[3].depth, kDefaultNestingDepth);
  const auto shown = faultsToJson(f)["rules"];
  EXPECT_EQ(shown[0]["location"], "/files/mirror");
  EXPECT_EQ(shown[1]["depth"], 200000);
}

TEST(ParseFaults, ReadsTheSizeABombOrALongNameAddsWithEachKindsDefault) {
  const auto f = parsed(R"({"rules":[{"kind":"gzipBomb","pathPrefix":"/version"},{"kind":"longName"},
    {"kind":"gzipBomb","bytes":2048},{"kind":"longName","bytes":100000}]})");
  ASSERT_EQ(f.rules.size(), 4u);
  EXPECT_EQ(f.rules[0].kind, FaultKind::GzipBomb);
  // Defaults differ by kind: 1 << 30 bytes for gzipBomb and 50,000,000 for longName, and an
  // explicit bytes replaces either.
  EXPECT_EQ(addedBytes(f.rules[0]), std::int64_t{1} << 30);
  EXPECT_EQ(f.rules[1].kind, FaultKind::LongName);
  EXPECT_EQ(addedBytes(f.rules[1]), 50'000'000);
  EXPECT_EQ(addedBytes(f.rules[2]), 2048);
  EXPECT_EQ(addedBytes(f.rules[3]), 100000);
  const auto shown = faultsToJson(f)["rules"];
  EXPECT_EQ(shown[0]["kind"], "gzipBomb");
  // faultsToJson reports the effective byte count, defaults included.
  EXPECT_EQ(shown[0]["bytes"], std::int64_t{1} << 30);
  EXPECT_EQ(shown[3]["kind"], "longName");
  EXPECT_EQ(shown[3]["bytes"], 100000);
}

TEST(ParseFaults, TurnsTheFailShorthandIntoAFirstStatusRule) {
  // The fail shorthand becomes a status rule placed ahead of the listed rules, carrying
  // failStatus, failNext and failPathPrefix.
  const auto f = parsed(R"({"rules":[{"kind":"html"}],"failStatus":500,"failNext":3,"failPathPrefix":"/npcs"})");
  ASSERT_EQ(f.rules.size(), 2u);
  EXPECT_EQ(f.rules[0].kind, FaultKind::Status);
  EXPECT_EQ(f.rules[0].status, 500);
  EXPECT_EQ(f.rules[0].next, 3);
  EXPECT_EQ(f.rules[0].pathPrefix, "/npcs");
  EXPECT_EQ(f.rules[1].kind, FaultKind::Html);
}

TEST(ParseFaults, DefaultsToNoFaultAtAll) {
  const auto f = parsed("{}");
  EXPECT_EQ(f.latencyMs, 0);
  EXPECT_TRUE(f.rules.empty());
  EXPECT_FALSE(f.hugeTotals);
  EXPECT_FALSE(f.version.has_value());
}

class ParseFaultsRejects : public ::testing::TestWithParam<const char *> {};

TEST_P(ParseFaultsRejects, WithAMessage) {
  // Each case must be rejected with a non-empty error: a non-object root, an unknown key, wrong
  // types, out-of-range numbers, an unknown or missing kind, an empty location or one holding CR
  // LF, zero depth, and byte counts that are negative, too large or text.
  const auto f = parseFaults(Json::parse(GetParam()));
  ASSERT_FALSE(f.has_value());
  EXPECT_FALSE(f.error().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseFaultsRejects,
                         ::testing::Values("[]", R"({"latency":5})", R"({"latencyMs":-1})", R"({"latencyMs":"5"})",
                                           R"({"rules":{}})", R"({"rules":[{"kind":"explode"}]})",
                                           R"({"rules":[{"status":500}]})", R"({"rules":[{"kind":"status","status":700}]})",
                                           R"({"rules":[{"kind":"status","rate":1.5}]})",
                                           R"({"rules":[{"kind":"status","next":-1}]})",
                                           R"({"rules":[{"kind":"status","npcIds":["1"]}]})",
                                           R"({"rules":[{"kind":"status","when":"now"}]})", R"({"failRate":2})",
                                           R"({"totals":{"npcs":-5}})", R"({"hugeTotals":1})",
                                           R"({"rules":[{"kind":"redirect","location":""}]})",
                                           R"({"rules":[{"kind":"redirect","location":"/a\r\nSet-Cookie: x"}]})",
                                           R"({"rules":[{"kind":"deepNesting","depth":0}]})",
                                           R"({"rules":[{"kind":"gzipBomb","bytes":-1}]})",
                                           R"({"rules":[{"kind":"gzipBomb","bytes":17179869185}]})",
                                           R"({"rules":[{"kind":"longName","bytes":"50MB"}]})"));

// A rule without pathPrefix matches any path, and each hit spends one of its next count: two hits,
// then none.
TEST(TakeFault, UsesUpNextCountsExactly) {
  Rng rng(1);
  auto rules = parsed(R"({"rules":[{"kind":"status","next":2}]})").rules;
  EXPECT_TRUE(takeFault(rules, "/npcs", std::nullopt, rng));
  EXPECT_TRUE(takeFault(rules, "/version", std::nullopt, rng));
  EXPECT_FALSE(takeFault(rules, "/npcs", std::nullopt, rng));
}

TEST(TakeFault, RestrictsToPathPrefixAndNpcIds) {
  Rng rng(1);
  // Both limits must hold: the path must start with the prefix and the NPC id must be listed, so a
  // request with no id never matches an npcIds rule.
  auto rules = parsed(R"({"rules":[{"kind":"html","pathPrefix":"/cached_renderer/","npcIds":[7]}]})").rules;
  EXPECT_FALSE(takeFault(rules, "/npcs/7", 7, rng));
  EXPECT_FALSE(takeFault(rules, "/cached_renderer/npc/8.png", 8, rng));
  EXPECT_FALSE(takeFault(rules, "/cached_renderer/npc/x.png", std::nullopt, rng));
  EXPECT_TRUE(takeFault(rules, "/cached_renderer/npc/7.png", 7, rng));
}

TEST(TakeFault, FirstMatchingRuleWinsAndSpentRulesStepAside) {
  Rng rng(1);
  // Rules are tried in order; once the hang's single use is spent, the truncate rule, having no
  // next, matches every later time.
  auto rules = parsed(R"({"rules":[{"kind":"hang","next":1},{"kind":"truncate"}]})").rules;
  EXPECT_EQ(takeFault(rules, "/areas", std::nullopt, rng)->kind, FaultKind::Hang);
  EXPECT_EQ(takeFault(rules, "/areas", std::nullopt, rng)->kind, FaultKind::Truncate);
  EXPECT_EQ(takeFault(rules, "/areas", std::nullopt, rng)->kind, FaultKind::Truncate);
}

TEST(TakeFault, RatesAreRolledAndRepeatableFromTheSeed) {
  // Fresh Rng and fresh rules on each run, so the same seed must give the same 1000 outcomes.
  const auto pattern = [](std::uint64_t seed) {
    Rng rng(seed);
    auto rules = parsed(R"({"rules":[{"kind":"status","rate":0.3}]})").rules;
    std::vector<bool> hits;
    for (int i = 0; i < 1000; ++i) hits.push_back(takeFault(rules, "/npcs", std::nullopt, rng).has_value());
    return hits;
  };
  const auto hits = pattern(5);
  const auto count = std::ranges::count(hits, true);
  // At rate 0.3 about 300 of 1000 draws hit; the 230 to 370 band leaves room for chance.
  EXPECT_GT(count, 230);
  EXPECT_LT(count, 370);
  EXPECT_EQ(hits, pattern(5));
  EXPECT_NE(hits, pattern(6));
}

TEST(TakeFault, RateZeroNeverAndOneAlways) {
  Rng rng(1);
  // Rates 0 and 1 must hold exactly, not just usually, over 100 draws from one shared Rng.
  auto never = parsed(R"({"rules":[{"kind":"status","rate":0}]})").rules;
  auto always = parsed(R"({"rules":[{"kind":"status","rate":1}]})").rules;
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(takeFault(never, "/npcs", std::nullopt, rng));
    EXPECT_TRUE(takeFault(always, "/npcs", std::nullopt, rng));
  }
}

TEST(AnnouncedTotal, OverrideBeatsHugeTotalsWhichBeatsTheTruth) {
  EXPECT_EQ(announcedTotal(parsed("{}"), "npcs", 4100), 4100);
  // With hugeTotals alone, a real count of 4100 is announced as 24600.
  EXPECT_EQ(announcedTotal(parsed(R"({"hugeTotals":true})"), "npcs", 4100), 24600);
  // An explicit total wins over hugeTotals even when zero; a total for another endpoint leaves
  // npcs at its real count.
  EXPECT_EQ(announcedTotal(parsed(R"({"hugeTotals":true,"totals":{"npcs":0}})"), "npcs", 4100), 0);
  EXPECT_EQ(announcedTotal(parsed(R"({"totals":{"areas":9}})"), "npcs", 4100), 4100);
}

TEST(AnnouncedTotal, HugeTotalsPassThePageCapOfTheDefaultData) {
  const auto huge = parsed(R"({"hugeTotals":true})");
  std::int64_t pages = 0;
  for (auto [endpoint, total] : std::vector<std::pair<const char *, std::int64_t>>{
           {"npcs", 4100}, {"quest-objectives", 9700}, {"subareas", 900}, {"areas", 80}, {"hints", 157}})
    pages += (announcedTotal(huge, endpoint, total) + 49) / 50;
  EXPECT_GT(pages, 1500);
}

struct BadShapeCase {
  const char *kind;
  bool (*isWrong)(const Json &);
};

class BadShape : public ::testing::TestWithParam<BadShapeCase> {};

TEST_P(BadShape, IsJsonThatBreaksTheExpectedShape) {
  // Each kind's body must still parse as JSON, only not in the shape a client expects.
  const auto body = Json::parse(badShapeBody(GetParam().kind));
  EXPECT_TRUE(GetParam().isWrong(body)) << body.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadShape,
    ::testing::Values(
        BadShapeCase{"npcs", [](const Json &j) { return !j["total"].is_number_integer() && !j["data"].is_array(); }},
        BadShapeCase{"hints", [](const Json &j) { return !j["total"].is_number_integer() && !j["data"].is_array(); }},
        BadShapeCase{"version", [](const Json &j) { return !j.is_string(); }},
        BadShapeCase{"npc", [](const Json &j) { return !j["look"].is_string(); }},
        BadShapeCase{"portraitCache", [](const Json &j) { return j.is_array(); }}),
    [](const auto &info) { return std::string(info.param.kind); });

struct DeepMemberCase {
  const char *name;
  std::string body;
  std::string expected;
};

class DeepMember : public ::testing::TestWithParam<DeepMemberCase> {};

TEST_P(DeepMember, KeepsTheAnswerAndAddsOneDeepMember) {
  EXPECT_EQ(withDeepMember(GetParam().body, 3), GetParam().expected);
}

// At depth 3 the member is [[[]]]. An object gets ,"nested": inserted just before its closing
// brace, after any trailing newline; an empty object gets it without a comma; a JSON string or a
// non-JSON body is replaced by the bare nesting.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DeepMember,
    ::testing::Values(DeepMemberCase{"object", "{\n  \"version\": \"99.0.0\"\n}", "{\n  \"version\": \"99.0.0\"\n,\"nested\":[[[]]]}"},
                      DeepMemberCase{"emptyObject", "{}", R"({"nested":[[[]]]})"},
                      DeepMemberCase{"text", R"("1.0.3")", "[[[]]]"},
                      DeepMemberCase{"notJson", "<html>", "[[[]]]"}),
    [](const auto &info) { return std::string(info.param.name); });

struct LongNameCase {
  const char *name;
  std::string body;
  std::string expected;
};

class LongName : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongName, GivesTheFirstNamedRecordALongFrenchNameAndLeavesTheRestAlone) {
  EXPECT_EQ(withLongName(GetParam().body, 5), GetParam().expected);
}

// The first record whose name key is present, as an object or null, gets a French name of that
// many 'a's, keeping other languages; records with no name key are passed over, and bodies with no
// such record, JSON strings and non-JSON come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Bodies, LongName,
    ::testing::Values(
        LongNameCase{"npcPage", R"({"total":2,"data":[{"id":1,"name":{"fr":"Otomaï","en":"Otomai"}},{"id":2,"name":{"fr":"Bob"}}]})",
                     R"({"total":2,"data":[{"id":1,"name":{"fr":"aaaaa","en":"Otomai"}},{"id":2,"name":{"fr":"Bob"}}]})"},
        LongNameCase{"firstRecordsUnnamed", R"({"total":3,"data":[7,{"id":1},{"id":2,"name":null}]})",
                     R"({"total":3,"data":[7,{"id":1},{"id":2,"name":{"fr":"aaaaa"}}]})"},
        LongNameCase{"hintPage", R"({"total":1,"data":[{"x":1,"y":2}]})", R"({"total":1,"data":[{"x":1,"y":2}]})"},
        LongNameCase{"version", R"("1.0.3")", R"("1.0.3")"}, LongNameCase{"notJson", "<html>", "<html>"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LongName, DefaultIsANameOfMegabytes) {
  const auto body = withLongName(R"({"total":1,"data":[{"id":1,"name":{}}]})", kDefaultLongNameBytes);
  // With kDefaultLongNameBytes the French name alone is 50,000,000 bytes, so the whole body is
  // larger still.
  EXPECT_GT(body.size(), 50'000'000u);
  EXPECT_EQ(Json::parse(body)["data"][0]["name"]["fr"].get<std::string>().size(), 50'000'000u);
}

TEST(DeepMember, DefaultDepthIsFarPastAnyStackButFarUnderAMebibyte) {
  const auto body = withDeepMember(R"({"version":"99.0.0"})", kDefaultNestingDepth);
  // The default depth gives a body between 250,000 bytes and one mebibyte, and parsing without
  // exceptions must not discard it.
  EXPECT_GT(body.size(), 250'000u);
  EXPECT_LT(body.size(), 1u << 20);
  EXPECT_EQ(Json::parse(body, nullptr, false).is_discarded(), false);
}

} // namespace
} // namespace sim
