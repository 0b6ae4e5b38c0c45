/*
 * Holds the parsed command line with the defaults the usage text promises; parseOptions fills it,
 * and help set to true asks the caller to print kUsage instead of serving.
 */
#pragma once

#include "faults.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace sim {

inline constexpr std::uint64_t kDefaultSeed = 20260115;
inline constexpr int kDefaultPort = 47801;
inline constexpr std::string_view kDefaultDataVersion = "1.0.3";

struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort; // 0: any free port
  std::uint64_t seed = kDefaultSeed;
  std::string dataVersion{kDefaultDataVersion};
  Faults faults;
  bool help = false;
};

std::expected<Options, std::string> parseOptions(std::span<const std::string_view> args);

extern const std::string_view kUsage;

} // namespace sim
