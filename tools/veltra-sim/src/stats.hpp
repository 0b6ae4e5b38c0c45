#pragma once

#include "dataset.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace sim {

// The kind of a request, for counting: an endpoint path ("npcs",
// "quest-objectives", "subareas", "areas", "hints"), "version", "npc" (one
// NPC, e.g. the look lookup), "lookRenderer", "portraitCache",
// "updateManifest", "downloadPage", "files", "preflight" or "other".
std::string pathKind(std::string_view method, std::string_view path);

// Requests that reached the simulator, admin requests excepted.
class RequestStats {
public:
  void record(std::string_view method, std::string_view path, std::string_view target);
  Json toJson() const;

private:
  static constexpr std::size_t kRecentLimit = 1000;
  std::int64_t total_ = 0;
  std::map<std::string, std::int64_t> byKind_;
  std::deque<Json> recent_;
};

} // namespace sim
