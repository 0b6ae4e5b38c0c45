/*
 * Writes a minimal truecolour PNG: rows of 8-bit RGB bytes, each prefixed with filter type 0,
 * zlib-compressed into one IDAT chunk between the IHDR header and IEND. Every chunk is framed by
 * its length, type, data and CRC.
 */
#include "png.hpp"

#include <zlib.h>

namespace sim {
namespace {

void putU32(std::string &out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void putChunk(std::string &out, const char (&type)[5], const std::string &data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  const auto start = out.size();
  out.append(type, 4);
  out += data;
  // The CRC covers the type and data but not the length, which is why it is taken from start.
  const auto crc = crc32(0L, reinterpret_cast<const Bytef *>(out.data() + start),
                         static_cast<uInt>(out.size() - start));
  putU32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::string encodePng(int width, int height, const std::vector<Rgb> &pixels) {
  std::string raw;
  // Each row is one filter byte plus three bytes per pixel, e.g. 2×2 pixels give 2 × (1 + 6) = 14
  // bytes. pixels must hold at least width × height entries.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw += '\0'; // filter type None
    for (int x = 0; x < width; ++x) {
      const auto &p = pixels[static_cast<std::size_t>(y * width + x)];
      raw += static_cast<char>(p.r);
      raw += static_cast<char>(p.g);
      raw += static_cast<char>(p.b);
    }
  }
  auto bound = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(bound, '\0');
  compress2(reinterpret_cast<Bytef *>(compressed.data()), &bound, reinterpret_cast<const Bytef *>(raw.data()),
            static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
  compressed.resize(bound);

  std::string header;
  putU32(header, static_cast<std::uint32_t>(width));
  putU32(header, static_cast<std::uint32_t>(height));
  header += '\x08'; // bit depth
  header += '\x02'; // colour type RGB
  header += std::string(3, '\0');

  std::string out("\x89PNG\r\n\x1a\n", 8);
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", compressed);
  putChunk(out, "IEND", "");
  return out;
}

} // namespace sim
