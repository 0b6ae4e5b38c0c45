#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Rgb {
  std::uint8_t r, g, b;
};

// Encodes width × height RGB pixels (row-major) as a PNG file.
std::string encodePng(int width, int height, const std::vector<Rgb> &pixels);

} // namespace sim
