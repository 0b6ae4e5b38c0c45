/*
 * Builds a seeded synthetic dataset of areas, sub-areas, NPCs, quest objectives and map hints as
 * JSON records, then breaks a few records of each kind on purpose. generateDataset drives one Rng
 * through every stage in a fixed order: geometry first (areas, sub-areas, maps, hints), then NPC
 * ids and objectives, then the JSON records, then damage(). The same seed therefore gives the same
 * dataset, and moving any rng call shifts every value drawn after it. The internal structs link to
 * each other by vector index, and the record builders turn those indices into ids;
 * Dataset::endpoint hands the record lists out by path.
 */
#include "dataset.hpp"

#include "names.hpp"
#include "portraits.hpp"
#include "rng.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace sim {
namespace {

// Counts per kind; makeHints adds 4 + 3 twin zaaps on top of kZaapCount, giving 157 zaap hints in
// all.
constexpr int kAreaCount = 80;
constexpr int kSubAreaCount = 900;
constexpr int kNpcCount = 4100;
constexpr int kZaapCount = 150;
constexpr int kOtherHintCount = 350;

// cx, cy are a centre that sub-areas, and then their maps, scatter around.
struct Area {
  std::int64_t id;
  int worldMap;
  int cx, cy;
};
// area is an index into the areas vector, not an area id.
struct SubArea {
  std::int64_t id;
  std::size_t area;
  int cx, cy;
};
// worldMap is copied from the owning area, except for the twins makeHints moves onto world map 2.
struct MapCell {
  std::int64_t id;
  int x, y;
  std::int64_t subAreaId;
  int worldMap;
};
// map is an index into the maps vector, not a map id.
struct Hint {
  std::int64_t gfx;
  std::size_t map;
};
// mapId chooses what the record's mapId member says: the map's id, 0 or null; the nested map
// member follows map regardless, so Zero and Null objectives still carry a full map object.
struct Objective {
  std::int64_t typeId;
  std::int64_t parameter0;
  std::optional<std::size_t> map; // none: the objective has no map
  enum class MapId { FromMap, Zero, Null } mapId = MapId::FromMap;
};

Json namesJson(const Names &n) { return Json{{"fr", n.fr}, {"en", n.en}, {"de", n.de}, {"es", n.es}, {"pt", n.pt}}; }

// Real translations have holes: some languages missing, empty or null.
Json patchyNames(const Names &names, Rng &rng) {
  // Each hole is an independent draw, so one name can get several, and pt can be blanked and then
  // erased.
  Json json = namesJson(names);
  if (rng.chance(0.06)) json["pt"] = "";
  if (rng.chance(0.03)) json.erase("pt");
  if (rng.chance(0.02)) json["de"] = nullptr;
  if (rng.chance(0.02)) json["es"] = "";
  if (rng.chance(0.01)) json["fr"] = "";
  if (rng.chance(0.005)) json["en"] = "";
  if (rng.chance(0.01)) json["it"] = names.en; // a language nobody asked for
  return json;
}

// Advances the counter by 1 to maxGap and returns it, so ids from one counter strictly increase;
// from 0 with maxGap 2 the first ids might be 2, 3, 5.
std::int64_t step(Rng &rng, std::int64_t &counter, std::int64_t maxGap) {
  counter += rng.between(1, maxGap);
  return counter;
}

// Most areas lie on the main world map; a few make up smaller worlds.
int worldMapOfArea(int index) {
  // With 80 areas: indices 0-61 lie on map 1, 62-69 on 2, 70-74 on 3, 75-77 on 5 and 78-79 on 8.
  if (index < 62) return 1;
  if (index < 70) return 2;
  if (index < 75) return 3;
  if (index < 78) return 5;
  return 8;
}

std::vector<Area> makeAreas(Rng &rng) {
  std::vector<Area> areas;
  std::int64_t id = 0;
  for (int i = 0; i < kAreaCount; ++i) {
    const int worldMap = worldMapOfArea(i);
    // Centres on the main world map spread over ±60 cells, those of smaller worlds over ±15.
    const int reach = worldMap == 1 ? 60 : 15;
    areas.push_back({step(rng, id, 2), worldMap, static_cast<int>(rng.between(-reach, reach)),
                     static_cast<int>(rng.between(-reach, reach))});
  }
  return areas;
}

std::vector<SubArea> makeSubAreas(Rng &rng, const std::vector<Area> &areas) {
  std::vector<SubArea> subAreas;
  std::int64_t id = 0;
  for (int i = 0; i < kSubAreaCount; ++i) {
    // The first areas.size() sub-areas give every area at least one.
    const auto area = i < static_cast<int>(areas.size())
                          ? static_cast<std::size_t>(i)
                          : static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(areas.size()) - 1));
    // Sub-area centres stay within ±8 of their area's centre.
    subAreas.push_back({step(rng, id, 3), area, areas[area].cx + static_cast<int>(rng.between(-8, 8)),
                        areas[area].cy + static_cast<int>(rng.between(-8, 8))});
  }
  std::ranges::sort(subAreas, {}, &SubArea::id);
  return subAreas;
}

std::vector<MapCell> makeMaps(Rng &rng, const std::vector<SubArea> &subAreas, const std::vector<Area> &areas) {
  std::vector<MapCell> maps;
  // Map ids start above 68,000,000 and grow by 1 to 4,000 per map; each sub-area gets 3 to 10 maps
  // within ±3 of its centre.
  std::int64_t id = 68000000;
  for (const auto &sub : subAreas) {
    const auto count = rng.between(3, 10);
    for (std::int64_t i = 0; i < count; ++i)
      maps.push_back({step(rng, id, 4000), sub.cx + static_cast<int>(rng.between(-3, 3)),
                      sub.cy + static_cast<int>(rng.between(-3, 3)), sub.id, areas[sub.area].worldMap});
  }
  return maps;
}

std::size_t randomIndex(Rng &rng, std::size_t size) {
  return static_cast<std::size_t>(rng.between(0, static_cast<std::int64_t>(size) - 1));
}

std::size_t addMap(std::vector<MapCell> &maps, MapCell cell) {
  // The new id exceeds the last one, so ids keep increasing; e.g. a last id of 70,000,000 with
  // 6,000 maps gives 70,007,000.
  cell.id = maps.back().id + 1000 + static_cast<std::int64_t>(maps.size());
  maps.push_back(cell);
  return maps.size() - 1;
}

// Zaaps: one on a map of many sub-areas, plus twins: a second hint on the
// same cell of the same world map, and cells repeated on another world map.
std::vector<Hint> makeHints(Rng &rng, std::vector<MapCell> &maps) {
  std::vector<Hint> hints;
  std::vector<std::size_t> zaapMaps;
  const auto baseMaps = maps.size();
  // Draws only among the original maps and rejects a map whose sub-area already has a zaap, so the
  // 150 zaaps sit in 150 different sub-areas out of 900.
  while (zaapMaps.size() < kZaapCount) {
    const auto map = randomIndex(rng, baseMaps);
    const bool taken = std::ranges::any_of(zaapMaps, [&](std::size_t z) { return maps[z].subAreaId == maps[map].subAreaId; });
    if (!taken) zaapMaps.push_back(map);
  }
  for (auto map : zaapMaps) hints.push_back({kZaapGfx, map});
  for (int i = 0; i < 4; ++i) {
    // Copies of zaaps 0, 7, 14 and 21: same cell and world map, new id.
    auto twin = maps[zaapMaps[static_cast<std::size_t>(i) * 7]];
    hints.push_back({kZaapGfx, addMap(maps, twin)});
  }
  // Every area gets a sub-area and every sub-area at least three maps, so a map on world map 2 is
  // always found here.
  const auto otherWorld = std::ranges::find_if(maps, [](const MapCell &m) { return m.worldMap == 2; });
  for (int i = 0; i < 3; ++i) {
    // Copies of zaaps 3, 14 and 25 moved onto world map 2 and into that map's sub-area; zaap 14
    // thus gets a twin of each kind.
    auto twin = maps[zaapMaps[static_cast<std::size_t>(i) * 11 + 3]];
    twin.worldMap = 2;
    twin.subAreaId = otherWorld->subAreaId;
    hints.push_back({kZaapGfx, addMap(maps, twin)});
  }
  constexpr std::array<std::int64_t, 7> otherGfx = {401, 402, 408, 411, 420, 1001, 1002};
  for (int i = 0; i < kOtherHintCount; ++i)
    hints.push_back({rng.pick(std::span<const std::int64_t>(otherGfx)), randomIndex(rng, baseMaps)});
  // After the shuffle the zaaps and twins are no longer grouped, so the ids hintRecords hands out
  // in list order do not follow their kind.
  rng.shuffle(std::span<Hint>(hints));
  return hints;
}

// Objectives are listed in quest order, so one NPC's objectives are spread
// over the whole id range.
std::vector<Objective> makeObjectives(Rng &rng, const std::vector<std::int64_t> &npcIds,
                                      const std::vector<MapCell> &maps) {
  std::vector<Objective> objectives;
  const auto npcType = [&rng] { return rng.pick(std::span<const std::int64_t>(kNpcObjectiveTypes)); };
  for (auto npcId : npcIds) {
    // 24% of NPCs get no objective of their own.
    if (rng.chance(0.24)) continue;
    const auto roll = rng.unit();
    // Maps per NPC: 70% one, 15% two, 8% three, 5% four to six, 2% seven to nine.
    const int mapCount = roll < 0.70 ? 1 : roll < 0.85 ? 2 : roll < 0.93 ? 3 : roll < 0.98 ? static_cast<int>(rng.between(4, 6)) : static_cast<int>(rng.between(7, 9));
    const auto home = randomIndex(rng, maps.size());
    for (int m = 0; m < mapCount; ++m) {
      // Further maps stay near the first one: same sub-area's neighbours.
      const auto map = m == 0 ? home : std::min(maps.size() - 1, home + static_cast<std::size_t>(rng.between(0, 40)));
      // 1 to 3 objectives on the first map, 1 to 2 on each further one.
      const auto count = rng.between(1, m == 0 ? 3 : 2);
      for (std::int64_t c = 0; c < count; ++c) objectives.push_back({npcType(), npcId, map});
    }
  }
  // npcIds strictly increases, so back() is the largest id and these 60 objectives name NPCs that
  // do not exist.
  const auto maxNpcId = npcIds.back();
  for (int i = 0; i < 60; ++i) objectives.push_back({npcType(), maxNpcId + rng.between(1, 5000), randomIndex(rng, maps.size())});
  // 250 objectives without a map, then 80 whose mapId is 0 and 30 whose mapId is null although
  // both keep a map.
  for (int i = 0; i < 250; ++i) objectives.push_back({npcType(), npcIds[randomIndex(rng, npcIds.size())], std::nullopt});
  for (int i = 0; i < 80; ++i)
    objectives.push_back({npcType(), npcIds[randomIndex(rng, npcIds.size())], randomIndex(rng, maps.size()), Objective::MapId::Zero});
  for (int i = 0; i < 30; ++i)
    objectives.push_back({npcType(), npcIds[randomIndex(rng, npcIds.size())], randomIndex(rng, maps.size()), Objective::MapId::Null});
  // Other objective types use parameter0 for monsters or items whose ids
  // collide with NPC ids: a client that forgets the type filter misplaces NPCs.
  constexpr std::array<std::int64_t, 7> otherTypes = {4, 5, 6, 7, 10, 11, 13};
  // 850 objectives of other types whose parameter0 is a real NPC id.
  for (int i = 0; i < 850; ++i)
    objectives.push_back({rng.pick(std::span<const std::int64_t>(otherTypes)), npcIds[randomIndex(rng, npcIds.size())],
                          randomIndex(rng, maps.size())});
  rng.shuffle(std::span<Objective>(objectives));
  return objectives;
}

Json mapJson(const MapCell &m, Rng &rng) {
  // outdoor is drawn anew on each call, so the same map can say different things in different
  // objectives.
  return Json{{"id", m.id},           {"posX", m.x},       {"posY", m.y}, {"outdoor", rng.chance(0.8)},
              {"subAreaId", m.subAreaId}, {"worldMap", m.worldMap}};
}

Records areaRecords(Rng &rng, const std::vector<Area> &areas) {
  Records out;
  for (const auto &a : areas)
    out.push_back(Json{{"id", a.id}, {"superAreaId", a.worldMap == 1 ? 0 : a.worldMap}, {"name", patchyNames(areaName(rng), rng)}});
  return out;
}

// Sub-areas name the zaap the game associates with them; the value is
// often missing, zero, negative or points at a map without any zaap.
Records subAreaRecords(Rng &rng, const std::vector<SubArea> &subAreas, const std::vector<Area> &areas,
                       const std::vector<MapCell> &maps, const std::vector<Hint> &hints) {
  // Ids of all 157 zaap maps, twins included.
  std::vector<std::int64_t> zaapMapIds;
  for (const auto &h : hints)
    if (h.gfx == kZaapGfx) zaapMapIds.push_back(maps[h.map].id);
  Records out;
  for (const auto &s : subAreas) {
    Json record{{"id", s.id}, {"areaId", areas[s.area].id}};
    // 30% a real zaap map, 4% an id from 99,000,000 to 99,099,999, 30% zero, 3% -1, 18% null, and
    // the remaining 15% no member at all.
    const auto roll = rng.unit();
    if (roll < 0.30) record["associatedZaapMapId"] = zaapMapIds[randomIndex(rng, zaapMapIds.size())];
    else if (roll < 0.34) record["associatedZaapMapId"] = 99000000 + rng.between(0, 99999);
    else if (roll < 0.64) record["associatedZaapMapId"] = 0;
    else if (roll < 0.67) record["associatedZaapMapId"] = -1;
    else if (roll < 0.85) record["associatedZaapMapId"] = nullptr;
    record["level"] = rng.between(1, 200);
    record["name"] = patchyNames(subAreaName(rng), rng);
    out.push_back(std::move(record));
  }
  return out;
}

Records npcRecords(Rng &rng, std::uint64_t seed, const std::vector<std::int64_t> &ids,
                   std::unordered_map<std::string, std::int64_t> &npcIdByLook) {
  Records out;
  for (auto id : ids) {
    Json record{{"id", id}};
    const auto roll = rng.unit();
    // 0.3% each get a null name, an empty object, no name member or only the de entry; the rest
    // get patchyNames.
    if (roll < 0.003) record["name"] = nullptr;
    else if (roll < 0.006) record["name"] = Json::object();
    else if (roll > 0.997) { /* no name member at all */ }
    else if (roll > 0.994) record["name"] = Json{{"de", npcName(rng).de}}; // neither French nor English
    else record["name"] = patchyNames(npcName(rng), rng);
    record["gender"] = rng.between(0, 1);
    // The look choice comes from portraitSources(seed, id), not from rng, so it depends on seed
    // and id alone; emplace keeps the first id if two NPCs share a look text.
    switch (portraitSources(seed, id).look) {
    case PortraitSources::Look::Text: {
      auto look = lookText(seed, id);
      npcIdByLook.emplace(look, id);
      record["look"] = std::move(look);
      break;
    }
    case PortraitSources::Look::Null: record["look"] = nullptr; break;
    case PortraitSources::Look::Absent: break;
    }
    out.push_back(std::move(record));
  }
  return out;
}

Records objectiveRecords(Rng &rng, const std::vector<Objective> &objectives, const std::vector<MapCell> &maps) {
  Records out;
  std::int64_t id = 0;
  for (const auto &o : objectives) {
    // Record ids follow the shuffled order with gaps of 1 to 3.
    Json record{{"id", step(rng, id, 3)}, {"questStepId", rng.between(100, 9000)}, {"typeId", o.typeId}};
    // A missing map and MapId::Zero both write 0.
    if (!o.map || o.mapId == Objective::MapId::Zero) record["mapId"] = 0;
    else if (o.mapId == Objective::MapId::Null) record["mapId"] = nullptr;
    else record["mapId"] = maps[*o.map].id;
    record["parameters"] = Json{{"parameter0", o.parameter0}, {"parameter1", rng.between(0, 3)}, {"parameter2", 0},
                                {"parameter3", 0},            {"parameter4", 0},                {"dungeonOnly", false}};
    // mapJson draws from rng only for objectives that have a map.
    record["map"] = o.map ? mapJson(maps[*o.map], rng) : Json(nullptr);
    out.push_back(std::move(record));
  }
  return out;
}

Records hintRecords(Rng &rng, const std::vector<Hint> &hints, const std::vector<MapCell> &maps) {
  Records out;
  std::int64_t id = 0;
  for (const auto &h : hints) {
    const auto &m = maps[h.map];
    out.push_back(Json{{"id", step(rng, id, 2)},
                       {"categoryId", h.gfx == kZaapGfx ? 6 : rng.between(1, 9)},
                       {"gfx", h.gfx},
                       {"nameId", rng.between(10000, 99999)},
                       {"mapId", m.id},
                       {"x", m.x},
                       {"y", m.y},
                       {"outdoor", true},
                       {"subareaId", m.subAreaId},
                       {"worldMapId", m.worldMap}});
  }
  return out;
}

// Index of the n-th record (n ≥ 1) that the predicate accepts, so each
// kind of damage lands on a record the client would otherwise keep.
template <typename Pred> Json &nth(Records &records, int n, Pred pred) {
  // Counts only accepted records, so n is a rank among matches; with fewer than n matches the last
  // record is returned and damaged instead.
  for (auto &r : records)
    if (pred(r) && --n == 0) return r;
  return records.back();
}

// A sprinkling of broken records of every kind: the client must drop each
// alone and keep the rest.
void damage(Dataset &d) {
  // The calls run in order over records already damaged, so a record broken earlier can drop out
  // of a later predicate and shift that count; e.g. once the 7,300th NPC objective gets a string
  // mapId, the 8,000th is found one record further on.
  const auto any = [](const Json &) { return true; };
  // Only names that are non-empty objects, so the name damage always replaces a name the client
  // would otherwise keep.
  const auto named = [](const Json &r) { return r.contains("name") && r["name"].is_object() && !r["name"].empty(); };
  nth(d.npcs, 101, named)["name"] = "Gaspard le Faussaire";
  nth(d.npcs, 1203, named)["name"] = "Nom en texte";
  nth(d.npcs, 2999, named)["name"] = Json::array({"Aubin", "Aubin"});
  nth(d.npcs, 40, any)["id"] = 0;
  // Both nth calls find the same record because nothing changes in between; the id turns negative
  // here, fractional at rank 2500 and a string at 3500.
  nth(d.npcs, 1700, any)["id"] = -nth(d.npcs, 1700, any)["id"].get<std::int64_t>();
  nth(d.npcs, 2500, any)["id"] = nth(d.npcs, 2500, any)["id"].get<std::int64_t>() + 0.5;
  nth(d.npcs, 3500, any)["id"] = std::to_string(nth(d.npcs, 3500, any)["id"].get<std::int64_t>());

  // Matches NPC-type objectives with a map object and a non-zero numeric mapId, the ones a client
  // would place.
  const auto npcObjective = [](const Json &r) {
    const auto type = r["typeId"].get<std::int64_t>();
    return std::ranges::find(kNpcObjectiveTypes, type) != std::end(kNpcObjectiveTypes) && r["map"].is_object() &&
           r["mapId"].is_number() && r["mapId"].get<std::int64_t>() != 0;
  };
  nth(d.objectives, 77, npcObjective)["parameters"].erase("parameter0");
  nth(d.objectives, 1500, npcObjective)["parameters"].erase("parameter0");
  nth(d.objectives, 4200, npcObjective)["parameters"]["parameter0"] = "1234";
  nth(d.objectives, 5100, npcObjective)["parameters"] = nullptr;
  nth(d.objectives, 300, npcObjective)["map"]["posX"] = 3.5;
  nth(d.objectives, 6100, npcObjective)["map"]["posY"] = "-12";
  nth(d.objectives, 2600, npcObjective)["map"].erase("worldMap");
  nth(d.objectives, 7300, npcObjective)["mapId"] = "68004211";
  nth(d.objectives, 8000, npcObjective)["map"] = Json::array({1, 2});

  nth(d.subAreas, 50, any).erase("areaId");
  nth(d.subAreas, 420, any)["name"] = "Sous-zone en texte";
  nth(d.subAreas, 610, any)["id"] = 17.25;
  nth(d.subAreas, 700, any)["associatedZaapMapId"] = "68000001";

  nth(d.areas, 20, any)["name"] = "Zone en texte";
  nth(d.areas, 45, any)["id"] = "45";

  // There are 157 zaap hints, so ranks up to 120 always exist.
  const auto zaap = [](const Json &r) { return r["gfx"] == kZaapGfx; };
  nth(d.hints, 12, zaap)["x"] = 4.5;
  nth(d.hints, 40, zaap).erase("mapId");
  nth(d.hints, 75, zaap)["worldMapId"] = nullptr;
  nth(d.hints, 120, zaap)["subareaId"] = "12";
}

} // namespace

// Unknown paths get nullptr.
const Records *Dataset::endpoint(std::string_view path) const {
  if (path == "npcs") return &npcs;
  if (path == "quest-objectives") return &objectives;
  if (path == "subareas") return &subAreas;
  if (path == "areas") return &areas;
  if (path == "hints") return &hints;
  return nullptr;
}

// Only quest-objectives has a populated field, its nested map; every other endpoint gets an empty
// list.
std::vector<std::string> populatedFields(std::string_view endpoint) {
  if (endpoint == "quest-objectives") return {"map"};
  return {};
}

Dataset generateDataset(std::uint64_t seed) {
  Rng rng(seed);
  const auto areas = makeAreas(rng);
  const auto subAreas = makeSubAreas(rng, areas);
  // maps stays mutable because makeHints appends twin maps to it.
  auto maps = makeMaps(rng, subAreas, areas);
  const auto hints = makeHints(rng, maps);

  std::vector<std::int64_t> npcIds;
  std::int64_t npcId = 0;
  // NPC ids grow by 1 or 2 from 0, so they are unique, positive and sorted.
  for (int i = 0; i < kNpcCount; ++i) npcIds.push_back(step(rng, npcId, 2));
  const auto objectives = makeObjectives(rng, npcIds, maps);

  Dataset d;
  d.areas = areaRecords(rng, areas);
  d.subAreas = subAreaRecords(rng, subAreas, areas, maps, hints);
  // npcRecords fills npcIdByLook while building the records.
  d.npcs = npcRecords(rng, seed, npcIds, d.npcIdByLook);
  d.objectives = objectiveRecords(rng, objectives, maps);
  d.hints = hintRecords(rng, hints, maps);
  // Damage comes last, once every list is complete, so the nth ranks count over the final records.
  damage(d);
  return d;
}

} // namespace sim
