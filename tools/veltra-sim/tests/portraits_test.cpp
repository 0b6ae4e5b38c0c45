/*
 * Tests portrait generation and look encoding. portraitPng must produce a valid 32×32 8-bit RGB
 * PNG that is equal for equal arguments and differs with the second argument or the style. hexOf
 * and textOfHex must round-trip look text. Over 4,000 ids under one seed, portraitSources must
 * produce every listed combination of look, renderer and cache. The PNG is checked by walking its
 * chunks by hand with zlib's crc32 and uncompress.
 */
#include "portraits.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <tuple>

namespace sim {
namespace {

// Reads a big-endian 32-bit value, the byte order PNG uses; each char goes through unsigned char,
// so bytes above 0x7F are not sign-extended.
std::uint32_t readU32(const std::string &bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                    static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
}

struct Chunk {
  std::string type, data;
  bool crcOk;
};

// Walks the chunks after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, the
// data, and a 4-byte CRC over type and data, so it takes 12 + length bytes; the walk stops when
// fewer than 12 bytes remain.
std::vector<Chunk> chunksOf(const std::string &png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const auto length = readU32(png, at);
    const auto type = png.substr(at + 4, 4);
    const auto data = png.substr(at + 8, length);
    const auto crc = crc32(0L, reinterpret_cast<const Bytef *>(png.data() + at + 4), length + 4);
    chunks.push_back({type, data, crc == readU32(png, at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

class PortraitPng : public ::testing::TestWithParam<PictureStyle> {};

TEST_P(PortraitPng, IsAValidThirtyTwoPixelRgbPng) {
  const auto png = portraitPng(1, 42, GetParam());
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto chunks = chunksOf(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  for (const auto &c : chunks) EXPECT_TRUE(c.crcOk) << c.type;
  EXPECT_EQ(readU32(chunks[0].data, 0), 32u);
  EXPECT_EQ(readU32(chunks[0].data, 4), 32u);
  // IHDR bytes 8 and 9 are bit depth 8 and colour type 2, truecolour RGB.
  EXPECT_EQ(chunks[0].data[8], 8);
  EXPECT_EQ(chunks[0].data[9], 2);
  // Each of the 32 rows holds one filter byte plus 32 pixels of 3 bytes, so the IDAT data must
  // inflate to exactly 32 × 97 = 3104 bytes.
  std::string raw(32 * (1 + 32 * 3), '\0');
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawSize, reinterpret_cast<const Bytef *>(chunks[1].data.data()),
                       chunks[1].data.size()),
            Z_OK);
  EXPECT_EQ(rawSize, raw.size());
}

INSTANTIATE_TEST_SUITE_P(Styles, PortraitPng, ::testing::Values(PictureStyle::Rendered, PictureStyle::Cached));

TEST(PortraitPngContent, DependsOnNpcAndStyleOnly) {
  EXPECT_EQ(portraitPng(1, 42, PictureStyle::Rendered), portraitPng(1, 42, PictureStyle::Rendered));
  EXPECT_NE(portraitPng(1, 42, PictureStyle::Rendered), portraitPng(1, 43, PictureStyle::Rendered));
  EXPECT_NE(portraitPng(1, 42, PictureStyle::Rendered), portraitPng(1, 42, PictureStyle::Cached));
}

struct HexCase {
  const char *name;
  std::string text;
  std::string hex;
};

class LookHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(LookHex, EncodesBytesAsLowerCaseDigitPairsAndBack) {
  EXPECT_EQ(hexOf(GetParam().text), GetParam().hex);
  EXPECT_EQ(textOfHex(GetParam().hex), GetParam().text);
}

// Each byte becomes two lower-case hex digits, so "é", two UTF-8 bytes, gives "c3a9". The embedded
// zero in "high" survives because that string is built with an explicit length.
INSTANTIATE_TEST_SUITE_P(Cases, LookHex,
                         ::testing::Values(HexCase{"empty", "", ""}, HexCase{"look", "{1|2}", "7b317c327d"},
                                           HexCase{"utf8", "é", "c3a9"}, HexCase{"high", std::string("\xff\x00", 2), "ff00"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Decoding accepts upper case but fails on an odd digit count, on non-hex characters, or on a
// sign.
TEST(LookHexDecoding, AcceptsUpperCaseAndRejectsBrokenText) {
  EXPECT_EQ(textOfHex("7B7D"), "{}");
  EXPECT_FALSE(textOfHex("7b3").has_value());
  EXPECT_FALSE(textOfHex("zz").has_value());
  EXPECT_FALSE(textOfHex("7b-1").has_value());
}

// Walks 4,000 ids under one seed. A renderer may appear only with a text look, each listed
// combination must occur at least once, and more than 2,400 ids must have both renderer and cache.
TEST(PortraitSourcesOfNpcs, CoverEveryCombinationTheClientMeets) {
  using Look = PortraitSources::Look;
  std::set<std::tuple<Look, bool, bool>> seen;
  int both = 0;
  for (std::int64_t id = 1; id <= 4000; ++id) {
    const auto s = portraitSources(20260115, id);
    EXPECT_FALSE(s.look != Look::Text && s.renderer) << "a renderer needs a look, id " << id;
    seen.insert({s.look, s.renderer, s.cache});
    both += s.renderer && s.cache;
  }
  for (const auto &kind : {std::tuple{Look::Text, true, true}, std::tuple{Look::Null, false, true},
                           std::tuple{Look::Absent, false, true}, std::tuple{Look::Text, false, true},
                           std::tuple{Look::Text, true, false}, std::tuple{Look::Text, false, false},
                           std::tuple{Look::Null, false, false}})
    EXPECT_TRUE(seen.contains(kind));
  EXPECT_GT(both, 2400) << "most NPCs have both pictures";
}

// The same arguments give the same text, a different second argument gives another, and the text
// begins with the fixed prefix shown.
TEST(LookTextOfNpc, IsStableAndDistinct) {
  EXPECT_EQ(lookText(3, 10), lookText(3, 10));
  EXPECT_NE(lookText(3, 10), lookText(3, 11));
  EXPECT_TRUE(lookText(3, 10).starts_with("{1|1010,"));
}

} // namespace
} // namespace sim
