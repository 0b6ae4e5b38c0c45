/*
 * Sorts each request into a kind by its method and path, keeps a running total and a count per
 * kind, and holds the latest requests in a bounded list; toJson copies all three into one JSON
 * object.
 */
#include "stats.hpp"

#include <algorithm>

namespace sim {

std::string pathKind(std::string_view method, std::string_view path) {
  // Preflight is decided by method alone, before the path is read, so an OPTIONS request to any
  // route counts under that kind.
  if (method == "OPTIONS") return "preflight";
  if (path.starts_with('/')) path.remove_prefix(1);
  for (auto endpoint : kEndpointPaths)
    if (path == endpoint) return std::string(endpoint);
  if (path == "version") return "version";
  if (path.starts_with("npcs/")) return "npc";
  if (path.starts_with("veltra/renderer/look/")) return "lookRenderer";
  if (path.starts_with("cached_renderer/npc/")) return "portraitCache";
  if (path == "pnj/latest.json") return "updateManifest";
  if (path == "tools/pnj") return "downloadPage";
  if (path.starts_with("files/")) return "files";
  return "other";
}

void RequestStats::record(std::string_view method, std::string_view path, std::string_view target) {
  ++total_;
  ++byKind_[pathKind(method, path)];
  recent_.push_back(Json{{"method", method}, {"target", target}});
  // The oldest entry goes once the deque passes kRecentLimit, so it never holds more than 1000
  // requests.
  if (recent_.size() > kRecentLimit) recent_.pop_front();
}

Json RequestStats::toJson() const {
  Json recent = Json::array();
  for (const auto &r : recent_) recent.push_back(r);
  return Json{{"total", total_}, {"byKind", byKind_}, {"recent", std::move(recent)}};
}

} // namespace sim
