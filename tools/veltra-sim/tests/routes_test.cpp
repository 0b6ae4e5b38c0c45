/*
 * Tests the simulator's request bookkeeping and update feed. pathKind classifies a method and path
 * into a service name that RequestStats uses as its counting key, and RequestStats keeps a bounded
 * list of recent targets. isSafeFileName accepts or refuses file names, and defaultManifest builds
 * the update manifest with links on the given base address.
 */
#include "stats.hpp"
#include "update_feed.hpp"

#include <gtest/gtest.h>

namespace sim {
namespace {

struct KindCase {
  const char *method, *path, *kind;
};

class PathKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(PathKind, NamesTheServiceAsked) { EXPECT_EQ(pathKind(GetParam().method, GetParam().path), GetParam().kind); }

// OPTIONS on /npcs counts as preflight, not npcs, and "/npcs/12" is a single npc. "/npcsx" and "/"
// fall to other, so a shared prefix alone does not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathKind,
    ::testing::Values(KindCase{"GET", "/npcs", "npcs"}, KindCase{"GET", "/quest-objectives", "quest-objectives"},
                      KindCase{"GET", "/hints", "hints"}, KindCase{"GET", "/version", "version"},
                      KindCase{"GET", "/npcs/12", "npc"}, KindCase{"OPTIONS", "/npcs", "preflight"},
                      KindCase{"GET", "/veltra/renderer/look/7b7d/full/1/256_256-0.png", "lookRenderer"},
                      KindCase{"GET", "/cached_renderer/npc/12.png", "portraitCache"},
                      KindCase{"GET", "/pnj/latest.json", "updateManifest"}, KindCase{"GET", "/tools/pnj", "downloadPage"},
                      KindCase{"GET", "/files/a.exe", "files"}, KindCase{"GET", "/npcsx", "other"},
                      KindCase{"GET", "/", "other"}));

// The kind comes from method and path, while the recorded target keeps the query. Recent entries
// stay in arrival order, and the OPTIONS request counts as preflight.
TEST(RequestStats, CountsPerKindAndKeepsRecentTargets) {
  RequestStats stats;
  stats.record("GET", "/npcs", "/npcs?$limit=50");
  stats.record("GET", "/npcs", "/npcs?$limit=50&$skip=50");
  stats.record("OPTIONS", "/version", "/version");
  const auto json = stats.toJson();
  EXPECT_EQ(json["total"], 3);
  EXPECT_EQ(json["byKind"]["npcs"], 2);
  EXPECT_EQ(json["byKind"]["preflight"], 1);
  ASSERT_EQ(json["recent"].size(), 3u);
  EXPECT_EQ(json["recent"][1]["target"], "/npcs?$limit=50&$skip=50");
}

// After 1,005 records the total still counts all of them, but only the last 1,000 targets remain,
// so the oldest one kept is n=5.
TEST(RequestStats, KeepsOnlyTheLatestTargets) {
  RequestStats stats;
  for (int i = 0; i < 1005; ++i) stats.record("GET", "/areas", "/areas?n=" + std::to_string(i));
  const auto json = stats.toJson();
  EXPECT_EQ(json["total"], 1005);
  ASSERT_EQ(json["recent"].size(), 1000u);
  EXPECT_EQ(json["recent"][0]["target"], "/areas?n=5");
}

class SafeFileName : public ::testing::TestWithParam<std::pair<const char *, bool>> {};

TEST_P(SafeFileName, KeepsNamesInsideTheFileTable) { EXPECT_EQ(isSafeFileName(GetParam().first), GetParam().second); }

// Rejected here: the empty name, a leading dot, "..", a slash, a space, and a non-ASCII letter.
INSTANTIATE_TEST_SUITE_P(Cases, SafeFileName,
                         ::testing::Values(std::pair{"pnj-veltra-3.0.0.exe", true}, std::pair{"a_b.minisig", true},
                                           std::pair{"", false}, std::pair{".hidden", false}, std::pair{"..", false},
                                           std::pair{"a/b", false}, std::pair{"a b", false}, std::pair{"é.exe", false}));

// The manifest version is fixed at 2.9.0, and the executable URL is the base address followed by
// /files/ and the versioned file name.
TEST(DefaultManifest, OffersTheRunningVersionWithLinksOnTheSimulator) {
  const auto manifest = defaultManifest("http://127.0.0.1:5000");
  EXPECT_EQ(manifest["version"], "2.9.0");
  EXPECT_TRUE(manifest["pub_date"].is_string());
  EXPECT_EQ(manifest["executables"]["windows-x86_64"]["url"], "http://127.0.0.1:5000/files/pnj-veltra-2.9.0.exe");
  EXPECT_TRUE(manifest["platforms"]["windows-x86_64"]["signature"].is_string());
}

} // namespace
} // namespace sim
