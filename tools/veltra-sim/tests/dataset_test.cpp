/*
 * Checks a generated dataset against what the overlay's loader will meet. loaderRecords pages each
 * endpoint the way the loader does, acceptedByLoader applies the loader's per-record checks, and
 * the tests assert that record counts, page counts, malformed entries and awkward shapes fall
 * within fixed ranges. defaultData builds one dataset per process that every test reads, and most
 * assertions go through loaderRecords or mapCountsPerNpc rather than the raw data.
 */
#include "dataset.hpp"
#include "paging.hpp"
#include "portraits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ranges>
#include <set>
#include <tuple>

namespace sim {
namespace {

const Dataset &defaultData() {
  // A function-local static is generated on first call and shared by all tests, so none may change
  // it; IsTheSameForTheSameSeed regenerates the same seed to prove the output repeats.
  static const Dataset data = generateDataset(20260115);
  return data;
}

// The queries the overlay's loader sends, without paging.
const std::map<std::string, std::string> kLoaderQueries = {
    {"npcs", "$select[]=id&$select[]=name"},
    {"quest-objectives", "typeId[$in][]=1&typeId[$in][]=2&typeId[$in][]=3&typeId[$in][]=9&typeId[$in][]=12&"
                         "$select[]=id&$select[]=mapId&$select[]=parameters"},
    {"subareas", "$select[]=id&$select[]=areaId&$select[]=associatedZaapMapId&$select[]=name"},
    {"areas", "$select[]=id&$select[]=name"},
    {"hints", "gfx=410&$select[]=id&$select[]=x&$select[]=y&$select[]=mapId&$select[]=subareaId&$select[]=worldMapId"},
};

// Every record the loader would receive from an endpoint: all its pages.
Records loaderRecords(const Dataset &data, const std::string &endpoint) {
  const auto &records = *data.endpoint(endpoint);
  // The text ends in "$skip=" so each page only appends its offset; sorting by id with a limit of
  // 50 mirrors the loader's pages.
  const auto base = kLoaderQueries.at(endpoint) + "&$sort[id]=1&$limit=50&$skip=";
  // The filtered and sorted positions come from the first page's query and are reused for every
  // later page.
  const auto matching = matchingRecords(records, *parsePageQuery(parseQueryString(base + "0")));
  Records out;
  for (std::int64_t skip = 0;; skip += 50) {
    const auto page = pageOf(records, matching, *parsePageQuery(parseQueryString(base + std::to_string(skip))),
                             populatedFields(endpoint));
    for (const auto &r : page["data"]) out.push_back(r);
    // Stops once the next offset would reach the announced total: with a total of 120, pages at
    // skip 0, 50 and 100 are read and 100 + 50 >= 120 ends the loop; a total of 0 still reads one
    // page.
    if (skip + 50 >= page["total"].get<std::int64_t>()) return out;
  }
}

// Ceiling division by 50 with a floor of one page: 0 records give 1, 50 give 1, 51 give 2.
std::int64_t pagesOf(std::size_t records) { return std::max<std::int64_t>(1, (static_cast<std::int64_t>(records) + 49) / 50); }

bool isInteger(const Json &v) {
  // A float counts only if it equals its truncation to int64, so 3.0 passes as an integer and 3.5
  // does not.
  return v.is_number_integer() || (v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<std::int64_t>(v.get<double>())));
}
// A missing or null key passes both helpers; isNames accepts any object without looking at its
// members.
bool isNames(const Json &r, const char *key) { return !r.contains(key) || r[key].is_null() || r[key].is_object(); }
bool optionalInteger(const Json &r, const char *key) { return !r.contains(key) || r[key].is_null() || isInteger(r[key]); }

// The loader's per-record checks: a record that fails is dropped alone.
bool acceptedByLoader(const std::string &endpoint, const Json &r) {
  // The id must be an integer-valued number above zero; a float id such as 5.0 is accepted.
  if (endpoint == "npcs") return r.contains("id") && isInteger(r["id"]) && r["id"].get<double>() > 0 && isNames(r, "name");
  if (endpoint == "quest-objectives") {
    if (!optionalInteger(r, "mapId")) return false;
    if (!r.contains("parameters") || !r["parameters"].is_object() || !r["parameters"].contains("parameter0") ||
        !isInteger(r["parameters"]["parameter0"]))
      return false;
    // A record with no map or a null map is accepted; only a present map must be an object with
    // all four integer members.
    if (!r.contains("map") || r["map"].is_null()) return true;
    const auto &m = r["map"];
    return m.is_object() && std::ranges::all_of(std::vector<const char *>{"posX", "posY", "subAreaId", "worldMap"},
                                                [&](const char *k) { return m.contains(k) && isInteger(m[k]); });
  }
  if (endpoint == "subareas")
    return r.contains("id") && isInteger(r["id"]) && r.contains("areaId") && isInteger(r["areaId"]) &&
           optionalInteger(r, "associatedZaapMapId") && isNames(r, "name");
  if (endpoint == "areas") return r.contains("id") && isInteger(r["id"]) && isNames(r, "name");
  // Any endpoint not named above is checked as hints, with all five position fields required to be
  // integers.
  return std::ranges::all_of(std::vector<const char *>{"x", "y", "mapId", "subareaId", "worldMapId"},
                             [&](const char *k) { return r.contains(k) && isInteger(r[k]); });
}

TEST(Dataset, IsTheSameForTheSameSeed) {
  const auto again = generateDataset(20260115);
  for (auto endpoint : kEndpointPaths)
    EXPECT_EQ(*again.endpoint(endpoint), *defaultData().endpoint(endpoint)) << endpoint;
}

TEST(Dataset, DiffersForAnotherSeed) {
  const auto other = generateDataset(7);
  // Only npcs and objectives are compared; the other endpoints may coincide across seeds without
  // failing.
  EXPECT_NE(other.npcs, defaultData().npcs);
  EXPECT_NE(other.objectives, defaultData().objectives);
}

TEST(Dataset, ServesAboutThreeHundredPagesToTheLoader) {
  std::int64_t pages = 0;
  // Sums the page counts of the five loader queries, each rounded up to whole pages of 50.
  for (const auto &[endpoint, _] : kLoaderQueries) pages += pagesOf(loaderRecords(defaultData(), endpoint).size());
  EXPECT_GE(pages, 280);
  EXPECT_LE(pages, 320);
}

struct SizeCase {
  const char *endpoint;
  std::size_t min, max;
};

class DatasetSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DatasetSize, LoaderSeesARealisticCount) {
  const auto count = loaderRecords(defaultData(), GetParam().endpoint).size();
  EXPECT_GE(count, GetParam().min);
  EXPECT_LE(count, GetParam().max);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, DatasetSize,
                         ::testing::Values(SizeCase{"npcs", 3800, 4400}, SizeCase{"quest-objectives", 8500, 10500},
                                           SizeCase{"subareas", 850, 950}, SizeCase{"areas", 60, 100},
                                           SizeCase{"hints", 140, 170}),
                         [](const auto &info) {
                           std::string name = info.param.endpoint;
                           // Test names cannot contain '-', so "quest-objectives" becomes
                           // "questobjectives".
                           std::erase(name, '-');
                           return name;
                         });

TEST(Dataset, RecordsAreInAscendingIdOrder) {
  for (auto endpoint : kEndpointPaths) {
    // Starts below any id; records whose id is not a positive integer are skipped without
    // resetting last, so order is still checked across them.
    double last = -1e18;
    for (const auto &r : *defaultData().endpoint(endpoint)) {
      if (!r["id"].is_number_integer() || r["id"].get<std::int64_t>() <= 0) continue; // damaged ids
      EXPECT_GT(r["id"].get<double>(), last) << endpoint;
      last = r["id"].get<double>();
    }
  }
}

TEST(Dataset, SprinklesAFewMalformedRecordsInEveryEndpoint) {
  for (const auto &[endpoint, _] : kLoaderQueries) {
    const auto records = loaderRecords(defaultData(), endpoint);
    // Counts rejects among what the loader would receive, after the query filter and paging.
    const auto rejected = std::ranges::count_if(records, [&](const Json &r) { return !acceptedByLoader(endpoint, r); });
    EXPECT_GE(rejected, 2) << endpoint;
    // Multiplying by 20 keeps the check in integers: with 900 records up to 44 rejects pass and 45
    // fail.
    EXPECT_LT(rejected * 20, static_cast<std::ptrdiff_t>(records.size())) << endpoint << ": under 5% broken";
  }
}

TEST(Dataset, ObjectivesOfOtherTypesNameExistingNpcs) {
  std::set<std::int64_t> npcIds;
  for (const auto &n : defaultData().npcs)
    if (n["id"].is_number_integer()) npcIds.insert(n["id"].get<std::int64_t>());
  // Counts objectives whose type is outside kNpcObjectiveTypes yet whose parameter0 is a known NPC
  // id; objectives whose parameters is not an object are left out.
  const auto others = std::ranges::count_if(defaultData().objectives, [&](const Json &o) {
    const auto type = o["typeId"].get<std::int64_t>();
    return std::ranges::find(kNpcObjectiveTypes, type) == std::end(kNpcObjectiveTypes) && o["parameters"].is_object() &&
           npcIds.contains(o["parameters"]["parameter0"].get<std::int64_t>());
  });
  EXPECT_GT(others, 500) << "without the type filter a client would misplace NPCs";
}

TEST(Dataset, ObjectivesIncludeMaplessAndZeroMapRecords) {
  const auto records = loaderRecords(defaultData(), "quest-objectives");
  const auto count = [&](auto pred) { return std::ranges::count_if(records, pred); };
  // Comparing with 0 counts only integer zeros; a null mapId is counted by the next line instead.
  EXPECT_GT(count([](const Json &o) { return o["mapId"] == 0; }), 10);
  EXPECT_GT(count([](const Json &o) { return o["mapId"].is_null(); }), 5);
  EXPECT_GT(count([](const Json &o) { return o["map"].is_null(); }), 100);
  // map never appears in the $select list, yet more than 8000 records must carry it as an object.
  EXPECT_GT(count([](const Json &o) { return o["map"].is_object(); }), 8000) << "map comes although not selected";
}

// Objective counts per NPC and map, as the loader would gather them.
std::map<std::int64_t, std::map<std::int64_t, int>> mapCountsPerNpc() {
  std::map<std::int64_t, std::map<std::int64_t, int>> counts;
  for (const auto &o : loaderRecords(defaultData(), "quest-objectives")) {
    // Skips records the loader rejects and those whose mapId is not a non-zero integer, then adds
    // one per objective under its NPC (parameter0) and map.
    if (!acceptedByLoader("quest-objectives", o) || !o["mapId"].is_number_integer() || o["mapId"] == 0) continue;
    ++counts[o["parameters"]["parameter0"].get<std::int64_t>()][o["mapId"].get<std::int64_t>()];
  }
  return counts;
}

TEST(Dataset, NpcsHaveRepeatedMapsTiesAndMoreThanSixMaps) {
  int repeated = 0, ties = 0, many = 0;
  for (const auto &[npc, maps] : mapCountsPerNpc()) {
    std::multiset<int> seen;
    for (const auto &[map, count] : maps) {
      if (count > 1) ++repeated;
      seen.insert(count);
    }
    // A tie is two maps of one NPC with equal objective counts, such as counts {3, 3, 1}; an NPC
    // with a single map cannot tie.
    if (maps.size() > 1 && std::ranges::any_of(seen, [&](int c) { return seen.count(c) > 1; })) ++ties;
    // many counts NPCs whose objectives spread over seven or more distinct maps.
    if (maps.size() > 6) ++many;
  }
  EXPECT_GT(repeated, 500);
  EXPECT_GT(ties, 50);
  EXPECT_GT(many, 5);
}

TEST(Dataset, OneWorldMapHoldsMostMapsAmongSeveral) {
  std::map<std::int64_t, int> perWorld;
  int total = 0;
  // Reads every generated objective, not the loader's view, counting those whose map carries a
  // worldMap.
  for (const auto &o : defaultData().objectives)
    if (o["map"].is_object() && o["map"].contains("worldMap")) {
      ++perWorld[o["map"]["worldMap"].get<std::int64_t>()];
      ++total;
    }
  EXPECT_GE(perWorld.size(), 4u);
  // World map 1 must hold over half: with a total of 9000, perWorld[1] must exceed 4500.
  EXPECT_GT(perWorld[1] * 2, total);
}

TEST(Dataset, ZaapsRepeatCellsOnOneWorldMapAndAcrossTwo) {
  std::map<std::tuple<Json, Json, Json>, int> byCell;
  std::map<std::pair<Json, Json>, std::set<std::string>> worldsByXY;
  for (const auto &h : loaderRecords(defaultData(), "hints")) {
    // A missing worldMapId becomes null, so hints without it still group under one key.
    ++byCell[{h["x"], h["y"], h.value("worldMapId", Json())}];
    // The dumped text of worldMapId keys the set, so null and each number stay distinct entries.
    worldsByXY[{h["x"], h["y"]}].insert(h.value("worldMapId", Json()).dump());
  }
  // At least two cells (x, y, world) must hold more than one hint, and at least two (x, y) pairs
  // must span more than one world.
  EXPECT_GE(std::ranges::count_if(byCell, [](const auto &e) { return e.second > 1; }), 2);
  EXPECT_GE(std::ranges::count_if(worldsByXY, [](const auto &e) { return e.second.size() > 1; }), 2);
}

TEST(Dataset, SubAreaZaapLinksComeInEveryForm) {
  std::set<Json> zaapMaps;
  for (const auto &h : loaderRecords(defaultData(), "hints"))
    if (h.contains("mapId")) zaapMaps.insert(h["mapId"]);
  std::map<std::string, int> forms;
  // Each subarea lands in exactly one form, tested in order: absent, null, non-integer, zero,
  // negative, pointing at a zaap hint's map, or pointing anywhere else.
  for (const auto &s : defaultData().subAreas) {
    if (!s.contains("associatedZaapMapId")) ++forms["absent"];
    else if (const auto &v = s["associatedZaapMapId"]; v.is_null()) ++forms["null"];
    else if (!v.is_number_integer()) ++forms["malformed"];
    else if (v.get<std::int64_t>() == 0) ++forms["zero"];
    else if (v.get<std::int64_t>() < 0) ++forms["negative"];
    else if (zaapMaps.contains(v)) ++forms["zaap"];
    else ++forms["dangling"];
  }
  // "malformed" is counted above but not required here.
  for (const char *form : {"absent", "null", "zero", "negative", "zaap", "dangling"}) EXPECT_GT(forms[form], 0) << form;
  EXPECT_GT(forms["zaap"], 150);
}

TEST(Dataset, NpcNamesCarryTheTroublesOfRealTexts) {
  int accents = 0, straight = 0, curly = 0, hyphens = 0, emptyLanguage = 0, noName = 0, noFrenchNorEnglish = 0;
  std::map<std::string, int> sameName;
  for (const auto &n : defaultData().npcs) {
    // An empty name object counts as no name, the same as a missing or null one.
    if (!n.contains("name") || n["name"].is_null() || (n["name"].is_object() && n["name"].empty())) {
      ++noName;
      continue;
    }
    // A name that is present but not an object, such as a plain string, is skipped and counted
    // nowhere.
    if (!n["name"].is_object()) continue;
    const auto &name = n["name"];
    const auto fr = name.value("fr", Json()).is_string() ? name["fr"].get<std::string>() : std::string();
    const auto en = name.value("en", Json()).is_string() ? name["en"].get<std::string>() : std::string();
    // The accented letters are multi-byte UTF-8, so find searches for their byte sequences within
    // the French text.
    if (fr.find("é") != std::string::npos || fr.find("ë") != std::string::npos) ++accents;
    if (fr.find('\'') != std::string::npos) ++straight;
    if (fr.find("’") != std::string::npos) ++curly;
    if (fr.find('-') != std::string::npos) ++hyphens;
    if (fr.empty() && en.empty()) ++noFrenchNorEnglish;
    for (const char *lang : {"fr", "en", "de", "es", "pt"})
      if (!name.contains(lang) || name[lang] == "" || name[lang].is_null()) {
        ++emptyLanguage;
        break;
      }
    // Keyed by French text, so every NPC without a French string adds to the empty-string entry.
    ++sameName[fr];
  }
  EXPECT_GT(accents, 300);
  EXPECT_GT(straight, 50);
  EXPECT_GT(curly, 20);
  EXPECT_GT(hyphens, 100);
  EXPECT_GT(emptyLanguage, 200);
  EXPECT_GE(noName, 3);
  EXPECT_GE(noFrenchNorEnglish, 3);
  EXPECT_GT(std::ranges::max(sameName | std::views::values), 5) << "equal names exercise the tie-break by id";
}

TEST(Dataset, LooksIndexTheNpcsThatHaveOne) {
  std::size_t withLook = 0;
  for (const auto &n : defaultData().npcs) {
    if (!n.contains("look") || !n["look"].is_string()) continue;
    ++withLook;
    // Every string look must be in the index whatever the id; the mapped id is compared only when
    // the NPC's id is a positive integer.
    const auto it = defaultData().npcIdByLook.find(n["look"].get<std::string>());
    ASSERT_NE(it, defaultData().npcIdByLook.end());
    if (n["id"].is_number_integer() && n["id"].get<std::int64_t>() > 0) { // damaged ids aside
      EXPECT_EQ(it->second, n["id"].get<std::int64_t>());
    }
  }
  // The index must hold exactly as many entries as there are NPCs with a string look, and the last
  // check needs some NPCs to have none.
  EXPECT_EQ(withLook, defaultData().npcIdByLook.size());
  EXPECT_GT(withLook, 3000u);
  EXPECT_LT(withLook, defaultData().npcs.size());
}

} // namespace
} // namespace sim
