#pragma once

#include "rng.hpp"

#include <string>

namespace sim {

// A name in the five languages the game-data API serves, French first.
struct Names {
  std::string fr, en, de, es, pt;
};

Names npcName(Rng &rng);
Names subAreaName(Rng &rng);
Names areaName(Rng &rng);

// An invented place name such as "Castel-Ardent" or "Ombreval".
std::string placeName(Rng &rng);

} // namespace sim
