/*
 * Tests parseOptions on argument lists: the defaults when none are given, the address, seed and
 * data-version flags, how the fail flags fold into a single status fault rule, and the merging of
 * a JSON fault document with flags. A set of lists must be rejected with a non-empty message.
 */
#include "options.hpp"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Thin wrapper, so each test can pass a braced list of arguments.
std::expected<Options, std::string> parse(std::vector<std::string_view> args) { return parseOptions(args); }

TEST(ParseOptions, DefaultsToTheDevelopmentAddress) {
  const auto o = parse({});
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->host, "127.0.0.1");
  EXPECT_EQ(o->port, 47801);
  EXPECT_EQ(o->seed, kDefaultSeed);
  EXPECT_EQ(o->dataVersion, "1.0.3");
  EXPECT_TRUE(o->faults.rules.empty());
  EXPECT_FALSE(o->help);
}

TEST(ParseOptions, ReadsAddressSeedAndVersion) {
  const auto o = parse({"--host", "0.0.0.0", "--port", "0", "--seed", "42", "--data-version", "2.0.0"});
  ASSERT_TRUE(o.has_value()) << o.error();
  EXPECT_EQ(o->host, "0.0.0.0");
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->seed, 42u);
  EXPECT_EQ(o->dataVersion, "2.0.0");
}

// The fail flags together produce one rule, not one rule per flag, while the latency lands on the
// fault set rather than on the rule.
TEST(ParseOptions, BuildsOneStatusRuleFromTheFailFlags) {
  const auto o = parse({"--fail-status", "503", "--fail-next", "3", "--fail-path", "/npcs", "--latency-ms", "20"});
  ASSERT_TRUE(o.has_value()) << o.error();
  EXPECT_EQ(o->faults.latencyMs, 20);
  ASSERT_EQ(o->faults.rules.size(), 1u);
  EXPECT_EQ(o->faults.rules[0].kind, FaultKind::Status);
  EXPECT_EQ(o->faults.rules[0].status, 503);
  EXPECT_EQ(o->faults.rules[0].next, 3);
  EXPECT_EQ(o->faults.rules[0].pathPrefix, "/npcs");
}

// With only a rate given, the rule still fails with status 503.
TEST(ParseOptions, AFailRateAloneFailsWithTheDefaultStatus) {
  const auto o = parse({"--fail-rate", "0.1"});
  ASSERT_TRUE(o.has_value()) << o.error();
  ASSERT_EQ(o->faults.rules.size(), 1u);
  EXPECT_EQ(o->faults.rules[0].status, 503);
  EXPECT_EQ(o->faults.rules[0].rate, 0.1);
}

// The rules and version come from the document, while --huge-totals, given as a separate flag, is
// set alongside them.
TEST(ParseOptions, MergesAFaultDocumentWithFlags) {
  const auto o = parse({"--faults", R"({"rules":[{"kind":"hang","ms":100}],"version":"9"})", "--huge-totals"});
  ASSERT_TRUE(o.has_value()) << o.error();
  EXPECT_TRUE(o->faults.hugeTotals);
  ASSERT_EQ(o->faults.rules.size(), 1u);
  EXPECT_EQ(o->faults.rules[0].kind, FaultKind::Hang);
  EXPECT_EQ(o->faults.version, Json("9"));
}

class ParseOptionsRejects : public ::testing::TestWithParam<std::vector<std::string_view>> {};

TEST_P(ParseOptionsRejects, WithAMessage) {
  const auto o = parse(GetParam());
  ASSERT_FALSE(o.has_value());
  EXPECT_FALSE(o.error().empty());
}

// Rejected here: a flag lacking its value, a port of 70000 or with trailing text, a negative seed,
// a rate of 2, a non-numeric status, fault text that is not JSON or is a JSON array, an unknown
// flag, and a bare positional argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsRejects,
    ::testing::Values(std::vector<std::string_view>{"--port"}, std::vector<std::string_view>{"--port", "70000"},
                      std::vector<std::string_view>{"--port", "80x"}, std::vector<std::string_view>{"--seed", "-1"},
                      std::vector<std::string_view>{"--fail-rate", "2"}, std::vector<std::string_view>{"--fail-status", "abc"},
                      std::vector<std::string_view>{"--faults", "not json"}, std::vector<std::string_view>{"--faults", "[1]"},
                      std::vector<std::string_view>{"--verbose"}, std::vector<std::string_view>{"extra"}));

} // namespace
} // namespace sim
