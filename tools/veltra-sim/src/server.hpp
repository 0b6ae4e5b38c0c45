#pragma once

#include "dataset.hpp"
#include "faults.hpp"
#include "query.hpp"
#include "rng.hpp"
#include "stats.hpp"

#include <httplib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sim {

// The HTTP face of every outside service: the game-data API at the root,
// the two picture sources, the update feed and the admin routes that stage
// faults. Shared state sits behind one mutex, held only to copy in or out.
class Simulator {
public:
  Simulator(Dataset data, std::uint64_t seed, Json dataVersion, Faults faults);

  // The address clients reach the simulator at, for links in its answers.
  void setBaseUrl(std::string baseUrl);
  void install(httplib::Server &server);

private:
  struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
  };
  struct Scenario {
    std::optional<FaultRule> fault;
    int latencyMs = 0;
    Faults faults;
  };
  using Producer = std::function<Answer(const httplib::Request &, const Faults &)>;

  void serve(const httplib::Request &req, httplib::Response &res, const Producer &produce);
  Scenario takeScenario(const httplib::Request &req);
  std::optional<std::int64_t> npcIdOf(const std::string &path) const;

  Answer page(const httplib::Request &req, const std::string &endpoint, const Faults &faults) const;
  // `idText` is the path's digits, which may still be past the range of an id.
  Answer record(const httplib::Request &req, const std::string &endpoint, std::string_view idText) const;
  Answer lookRendering(const std::string &hex) const;
  Answer cachedPortrait(std::int64_t id) const;

  void installAdmin(httplib::Server &server);
  void resetToStart();

  std::shared_ptr<const std::vector<std::size_t>> matching(const std::string &endpoint, const PageQuery &query) const;

  const Dataset data_;
  const std::uint64_t seed_;
  const Json startVersion_;
  const Faults startFaults_;
  std::unordered_map<std::string, std::unordered_map<std::int64_t, std::size_t>> indexById_;

  // Filtered and sorted positions per endpoint and selection: every page of
  // a download shares them.
  mutable std::mutex matchingMutex_;
  mutable std::map<std::string, std::shared_ptr<const std::vector<std::size_t>>> matchingCache_;

  mutable std::mutex mutex_;
  std::string baseUrl_;
  Faults faults_;
  Rng faultRng_;
  Json version_;
  std::optional<std::string> manifest_; // none: the default manifest
  std::map<std::string, std::string> files_;
  RequestStats stats_;
};

} // namespace sim
