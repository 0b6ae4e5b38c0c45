/*
 * Checks parse_semantic_version and is_newer. In the ordering cases both strings must parse, and
 * is_newer must say whether the candidate is strictly above the current version. Invalid strings
 * must be refused with a non-empty reason, and one string exercises every field.
 */
#include <gtest/gtest.h>

#include "updates/semantic_version.hpp"

namespace pnj::updates {
namespace {

struct Ordering {
    std::string candidate;
    std::string current;
    bool newer;
};

// Shows both versions so a failing pair is readable in the output.
void PrintTo(const Ordering& c, std::ostream* out) { *out << c.candidate << " vs " << c.current; }

class VersionOrdering : public ::testing::TestWithParam<Ordering> {};

// Both must parse first, so a wrong ordering is never mistaken for a parse failure.
TEST_P(VersionOrdering, OnlyAStrictlyNewerVersionCounts) {
    const auto candidate = parse_semantic_version(GetParam().candidate);
    const auto current = parse_semantic_version(GetParam().current);
    ASSERT_TRUE(candidate) << candidate.error();
    ASSERT_TRUE(current) << current.error();
    EXPECT_EQ(is_newer(*candidate, *current), GetParam().newer);
}

// Equal versions, including ones differing only in build metadata, are never newer, so true from
// is_newer always means a real update.
INSTANTIATE_TEST_SUITE_P(
    SemanticVersion, VersionOrdering,
    ::testing::Values(Ordering{"2.9.1", "2.9.0", true},             //
                      Ordering{"2.10.0", "2.9.0", true},            // numbers, not text
                      Ordering{"10.0.0", "9.99.99", true},          //
                      Ordering{"2.9.0", "2.9.0", false},            // same version is not an update
                      Ordering{"2.8.9", "2.9.0", false},            //
                      Ordering{"1.99.99", "2.0.0", false},          //
                      Ordering{"2.9.0", "2.9.0-beta.2", true},      // a release outranks its pre-releases
                      Ordering{"2.9.0-rc.1", "2.9.0", false},       //
                      Ordering{"2.9.1-alpha", "2.9.0", true},       //
                      Ordering{"2.9.0-beta.11", "2.9.0-beta.2", true},  // numeric identifiers as numbers
                      Ordering{"2.9.0-beta", "2.9.0-alpha", true},  // text identifiers in ASCII order
                      Ordering{"2.9.0-alpha.beta", "2.9.0-alpha.1", true},  // text above numbers
                      Ordering{"2.9.0-alpha.1", "2.9.0-alpha", true},       // more identifiers above a prefix
                      Ordering{"2.9.0+build.7", "2.9.0", false},            // build metadata is ignored
                      Ordering{"2.9.0+b", "2.9.0+a", false}));

struct Invalid {
    std::string text;
};

void PrintTo(const Invalid& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class InvalidVersion : public ::testing::TestWithParam<Invalid> {};

TEST_P(InvalidVersion, IsRefusedWithAReason) {
    const auto parsed = parse_semantic_version(GetParam().text);
    ASSERT_FALSE(parsed);
    EXPECT_FALSE(parsed.error().empty());
}

// Refused: missing or extra parts, a leading v or space, leading zeros in numeric parts and
// numeric pre-release identifiers, and empty or invalid identifiers. Also an empty pre-release or
// build after its marker, a second '+', and a major of 18446744073709551616, one past the largest
// unsigned 64-bit value.
INSTANTIATE_TEST_SUITE_P(SemanticVersion, InvalidVersion,
                         ::testing::Values(Invalid{""}, Invalid{"2.9"}, Invalid{"2.9.0.1"}, Invalid{"v2.9.0"},
                                           Invalid{" 2.9.0"}, Invalid{"02.9.0"}, Invalid{"2.9.-1"}, Invalid{"2.9.0-"},
                                           Invalid{"2.9.0-beta.02"}, Invalid{"2.9.0-be_ta"}, Invalid{"2.9.0-a..b"},
                                           Invalid{"2.9.0+"}, Invalid{"2.9.0+a+b"}, Invalid{"2..0"},
                                           Invalid{"18446744073709551616.0.0"}));

TEST(SemanticVersion, ReadsEveryPart) {
    // The largest unsigned 64-bit major is accepted. "1-x" stays one identifier because later
    // hyphens belong to it, and build metadata keeps its leading zeros since it is not read as a
    // number.
    const auto parsed = parse_semantic_version("18446744073709551615.0.12-rc.1-x+build.007");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->major, 18446744073709551615ull);
    EXPECT_EQ(parsed->minor, 0u);
    EXPECT_EQ(parsed->patch, 12u);
    EXPECT_EQ(parsed->prerelease, (std::vector<std::string>{"rc", "1-x"}));
    EXPECT_EQ(parsed->build, "build.007");
}

}  // namespace
}  // namespace pnj::updates
