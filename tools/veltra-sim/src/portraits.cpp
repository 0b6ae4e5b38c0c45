/*
 * Derives an NPC's picture facts from the seed and the NPC id alone: which sources know it, its
 * look text, and the PNG each source returns. Each function hashes the id with mix under its own
 * seed salt, so results do not depend on which NPCs were asked for before.
 */
#include "portraits.hpp"

#include "png.hpp"
#include "rng.hpp"

#include <cstdio>
#include <vector>

namespace sim {

PortraitSources portraitSources(std::uint64_t seed, std::int64_t npcId) {
  // roll is 0..99, so the buckets are 70% fully available, then 5, 3, 5, 5, 7 and 5%. For example,
  // roll 72 gives a null look that only the cache can serve.
  const auto roll = mix(seed ^ 0x706F72747261ull, static_cast<std::uint64_t>(npcId)) % 100;
  using Look = PortraitSources::Look;
  if (roll < 70) return {Look::Text, true, true};
  if (roll < 75) return {Look::Null, false, true};
  if (roll < 78) return {Look::Absent, false, true};
  if (roll < 83) return {Look::Text, false, true};
  if (roll < 88) return {Look::Text, true, false};
  if (roll < 95) return {Look::Text, false, false};
  return {Look::Null, false, false};
}

std::string lookText(std::uint64_t seed, std::int64_t npcId) {
  Rng rng(mix(seed ^ 0x6C6F6F6Bull, static_cast<std::uint64_t>(npcId)));
  const auto colour = [&rng] {
    char text[8];
    // Keeps the low 24 bits as six zero-padded lower-case digits; with the '#' and the terminator
    // they fill all 8 bytes.
    std::snprintf(text, sizeof text, "#%06llx", static_cast<unsigned long long>(rng.next() & 0xFFFFFF));
    return std::string(text);
  };
  // The first part is 1000 plus the id, so NPC 42 has "1042".
  const auto skin = std::to_string(1000 + npcId);
  const auto head = std::to_string(rng.between(2000, 2999));
  const auto c1 = colour();
  const auto c2 = colour();
  const auto scale = std::to_string(rng.between(80, 130));
  return "{1|" + skin + "," + head + "|1=" + c1 + ",2=" + c2 + "|" + scale + "}";
}

std::string hexOf(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> textOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string portraitPng(std::uint64_t seed, std::int64_t npcId, PictureStyle style) {
  constexpr int kSize = 32;
  Rng rng(mix(seed ^ 0x636F6C6Full, static_cast<std::uint64_t>(npcId)));
  const auto base = Rgb{static_cast<std::uint8_t>(rng.between(40, 215)), static_cast<std::uint8_t>(rng.between(40, 215)),
                        static_cast<std::uint8_t>(rng.between(40, 215))};
  std::vector<Rgb> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      auto &p = pixels[static_cast<std::size_t>(y * kSize + x)];
      if (style == PictureStyle::Rendered) {
        // shade runs from -32 at the top-left to +30 at the bottom-right. With base channels in
        // 40..215, every result stays in 8..245, so the casts never wrap.
        const int shade = (x + y) - kSize;
        p = {static_cast<std::uint8_t>(base.r + shade), static_cast<std::uint8_t>(base.g + shade),
             static_cast<std::uint8_t>(base.b + shade)};
      } else {
        const bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
        p = frame ? Rgb{20, 20, 20} : base;
      }
    }
  }
  return encodePng(kSize, kSize, pixels);
}

} // namespace sim
