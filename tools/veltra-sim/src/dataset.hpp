#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sim {

using Json = nlohmann::ordered_json;
using Records = std::vector<Json>;

// The quest-objective types whose parameter0 names an NPC.
inline constexpr std::int64_t kNpcObjectiveTypes[] = {1, 2, 3, 9, 12};
inline constexpr std::int64_t kZaapGfx = 410;

// Every record the game-data API serves, each endpoint's records in
// ascending id order.
struct Dataset {
  Records npcs, objectives, subAreas, areas, hints;
  std::unordered_map<std::string, std::int64_t> npcIdByLook;

  // Records of an endpoint by its path ("npcs", "quest-objectives",
  // "subareas", "areas", "hints"); null for an unknown path.
  const Records *endpoint(std::string_view path) const;
};

inline constexpr std::string_view kEndpointPaths[] = {"npcs", "quest-objectives", "subareas", "areas", "hints"};

// Relations the service joins onto every record of an endpoint after
// applying $select: quest objectives always carry their `map`.
std::vector<std::string> populatedFields(std::string_view endpoint);

Dataset generateDataset(std::uint64_t seed);

} // namespace sim
