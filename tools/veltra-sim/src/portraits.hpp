#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Which picture sources know an NPC, fixed by the seed and the NPC id so a
// test can find an NPC of every kind.
struct PortraitSources {
  enum class Look { Text, Null, Absent };
  Look look = Look::Text;
  bool renderer = true; // the look renderer draws this NPC's look
  bool cache = true;    // the portrait renderer cache holds a picture
};

PortraitSources portraitSources(std::uint64_t seed, std::int64_t npcId);

// The NPC's look text, e.g. "{1|1042,2031|1=#a0522d,2=#f5deb3|110}".
std::string lookText(std::uint64_t seed, std::int64_t npcId);

// The bytes of a look written as two lower-case hexadecimal digits each.
std::string hexOf(std::string_view text);
std::optional<std::string> textOfHex(std::string_view hex);

// A small PNG: a diagonal gradient for rendered looks, a framed tile for
// cached portraits, so a test can tell which source answered.
enum class PictureStyle { Rendered, Cached };
std::string portraitPng(std::uint64_t seed, std::int64_t npcId, PictureStyle style);

} // namespace sim
