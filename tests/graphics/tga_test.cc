/*
 * Feeds LoadTga images built in memory and compares the decoded pixels, the pivot and the logged
 * lines. TgaFile puts an 18-byte header before a hand-made body, Decode passes the bytes on, and
 * Words turns the storage into comparable numbers. Tables cover accepted layouts and refusals;
 * separate tests cover row order, the pivot, run-length packets at the row end and the empty image
 * type. Header fields a case leaves out take the defaults of TgaHeaderFields, which describe a 2 x
 * 2 image of type 2 with 32 bits per pixel.
 */
#include "engine/draw/tga.h"

#include <gtest/gtest.h>

#include "graphics_fixtures.h"

namespace velkor {
namespace {

using namespace std::string_literals;

using test::Bgra;
using test::LogCapture;
using test::PutU16;
using test::PutU8;
using test::TgaFile;
using test::TgaHeaderFields;

std::shared_ptr<SpriteInstance> Decode(const std::string& bytes, Point* pivot = nullptr) {
  return LoadTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pivot);
}

// Reads the whole storage in order, without a rectangle or stride, so padding between rows would
// show up as extra words.
std::vector<uint32_t> Words(const SpriteInstance& storage) {
  std::vector<uint32_t> words;
  for (const Rgba& pixel : storage.pixels_) words.push_back(pixel.Word());
  return words;
}

// Bytes of a 2 x 2 image whose stored rows are (A B), (C D) in every
// supported layout; all decode to the same four colours.
struct LayoutCase {
  const char* name;
  TgaHeaderFields header;
  std::string body;
  std::vector<uint32_t> expected;  // storage order: row 0 first
};

// kB has alpha 0x80 and kD has alpha 0 with white colour bytes, so a decoder that dropped alpha,
// or cleared the colour of transparent pixels, would give a different word.
constexpr uint32_t kA = 0xFF0A141E, kB = 0x80283C50, kC = 0xFF000000, kD = 0x00FFFFFF;

// Drops the alpha byte; a 24-bit pixel or palette entry then decodes as opaque, so kB comes back
// as 0xFF283C50.
std::string Bgr(uint32_t word) {
  std::string out;
  PutU8(&out, word >> 16);
  PutU8(&out, word >> 8);
  PutU8(&out, word);
  return out;
}

TEST(TgaTest, DecodesEveryTypeAndDepth) {
  const std::string rgb_palette = Bgr(kA) + Bgr(kB) + Bgr(kC);
  const std::string bgra_palette = Bgra({kA, kB, kC, kD});
  std::string palette16;
  // An entry is read as one alpha bit, then five bits each of red, green and blue: 0x7C00 has red
  // 31, widened to 255, and its top bit clear, so it decodes to 0x000000FF. Of these four, only
  // 0xFFFF comes out opaque.
  for (uint32_t entry : {0xFFFFu, 0x7C00u, 0x03E0u, 0x001Fu}) PutU16(&palette16, entry);
  // The s suffix matters: several bodies contain zero bytes, at which a plain literal would end.
  // In a packet byte the top bit marks a run and the low seven bits hold the count less one, so
  // 0x81 repeats one pixel twice and 0x01 is followed by two pixels. With color_map_first 5, the
  // index bytes 5, 6, 7, 5 pick palette entries 0, 1, 2, 0.
  const LayoutCase cases[] = {
      {"24-bit bytes 10, 20, 30 are blue, green, red", {.width = 2, .height = 2, .bpp = 24},
       "\x0A\x14\x1E"s + Bgr(kC) + Bgr(kA) + Bgr(kC),
       {0xFF0A141E, 0xFF000000, 0xFF0A141E, 0xFF000000}},
      {"32-bit keeps alpha", {.bpp = 32}, Bgra({kA, kB, kC, kD}), {kA, kB, kC, kD}},
      {"top-down rows", {.bpp = 32, .descriptor = 0x20}, Bgra({kA, kB, kC, kD}), {kC, kD, kA, kB}},
      {"16-bit 0xFFFF opaque white, 0x7FFF white alpha 0, 5-bit channels widened", {.bpp = 16},
       "\xFF\xFF\xFF\x7F\x00\xFC\x1F\x80"s,
       {0xFFFFFFFF, 0x00FFFFFF, 0xFF0000FF, 0xFFFF0000}},
      {"15-bit has no alpha", {.bpp = 15}, "\xFF\x7F\x00\x00\xE0\x03\x00\x00"s,
       {0xFFFFFFFF, 0xFF000000, 0xFF00FF00, 0xFF000000}},
      {"grey-scale", {.image_type = 3, .bpp = 8}, "\x00\x80\xFF\x01"s,
       {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF010101}},
      {"colour-mapped 24-bit palette from index 5",
       {.color_map_type = 1, .image_type = 1, .color_map_first = 5, .color_map_length = 3,
        .color_map_entry_bits = 24, .bpp = 8},
       rgb_palette + "\x05\x06\x07\x05"s, {kA | 0xFF000000, kB | 0xFF000000, kC, kA | 0xFF000000}},
      {"colour-mapped 32-bit palette",
       {.color_map_type = 1, .image_type = 1, .color_map_length = 4, .color_map_entry_bits = 32, .bpp = 8},
       bgra_palette + "\x03\x02\x01\x00"s, {kD, kC, kB, kA}},
      {"colour-mapped 16-bit palette",
       {.color_map_type = 1, .image_type = 1, .color_map_length = 4, .color_map_entry_bits = 16, .bpp = 8},
       palette16 + "\x00\x01\x02\x03"s, {0xFFFFFFFF, 0x000000FF, 0x0000FF00, 0x00FF0000}},
      {"run-length 32-bit: a run and a raw packet per row", {.image_type = 10, .bpp = 32},
       "\x81"s + Bgra({kA}) + "\x01"s + Bgra({kC, kD}), {kA, kA, kC, kD}},
      {"run-length colour-mapped",
       {.color_map_type = 1, .image_type = 9, .color_map_length = 4, .color_map_entry_bits = 32, .bpp = 8},
       bgra_palette + "\x81\x02\x81\x03"s, {kC, kC, kD, kD}},
      {"run-length grey, top-down", {.image_type = 11, .bpp = 8, .descriptor = 0x20},
       "\x01\x10\x20\x81\x30"s, {0xFF303030, 0xFF303030, 0xFF101010, 0xFF202020}},
      {"id field skipped, palette area skipped for true-colour", {.id_length = 3, .color_map_length = 1,
        .color_map_entry_bits = 24, .bpp = 32},
       "abc" + Bgr(0) + Bgra({kA, kB, kC, kD}), {kA, kB, kC, kD}},
      {"bytes after the last row are ignored", {.bpp = 32}, Bgra({kA, kB, kC, kD}) + "TRUEVISION-XFILE.",
       {kA, kB, kC, kD}},
      {"8-bit true-colour decodes as grey", {.bpp = 8}, "\x00\x40\x80\xFF"s,
       {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF}},
  };
  for (const LayoutCase& c : cases) {
    const auto storage = Decode(TgaFile(c.header, c.body));
    ASSERT_TRUE(storage) << c.name;
    EXPECT_EQ(storage->width_, 2) << c.name;
    EXPECT_EQ(storage->height_, 2) << c.name;
    // LoadTga leaves the spans empty; they are there after Sprite::Load, not in storage taken
    // straight from the decoder.
    EXPECT_TRUE(storage->row_spans_.empty()) << c.name;
    EXPECT_EQ(Words(*storage), c.expected) << c.name;
  }
}

// Row order on a 2 x 3 image: with three rows a flip differs from a rotation
// of the rows, and a width unlike the height shows rows addressed by the
// wrong one. Only bit 5 of the descriptor turns the image; the right-to-left
// bit (0x10) and the alpha-bit count are ignored.
TEST(TgaTest, OnlyDescriptorBitFiveTurnsTheRowsOfATallImage) {
  // Stored rows (1 2), (3 4), (5 6), opaque.
  std::vector<uint32_t> opaque;
  std::string body;
  for (uint32_t word = 0xFF000001; word <= 0xFF000006; ++word) {
    opaque.push_back(word);
    body += Bgra({word});
  }
  const std::vector<uint32_t> top_down = {opaque[4], opaque[5], opaque[2], opaque[3], opaque[0], opaque[1]};
  // 0x18 and 0x38 differ just in bit 5, and 0xDF sets every bit except bit 5, so no other bit may
  // change the row order.
  const std::pair<uint32_t, const std::vector<uint32_t>*> cases[] = {
      {0x00, &opaque}, {0x20, &top_down}, {0x18, &opaque}, {0x38, &top_down}, {0xDF, &opaque}};
  for (const auto& [descriptor, expected] : cases) {
    const auto storage = Decode(TgaFile({.width = 2, .height = 3, .descriptor = descriptor}, body));
    ASSERT_TRUE(storage) << "descriptor " << descriptor;
    EXPECT_EQ(storage->width_, 2);
    EXPECT_EQ(storage->height_, 3);
    EXPECT_EQ(Words(*storage), *expected) << "descriptor " << descriptor;
  }
}

TEST(TgaTest, PivotIsTheSignExtendedOriginOnceTheHeaderPassed) {
  Point pivot{7, 7};
  // The header stores the origin in 16 bits: -3 becomes 65533 and -25536 becomes 40000, and both
  // must come back negative.
  ASSERT_TRUE(Decode(TgaFile({.x_origin = -3, .y_origin = 40000 - 65536}, Bgra({kA, kB, kC, kD})), &pivot));
  EXPECT_EQ(pivot, (Point{-3, 40000 - 65536}));
  // After the origin is read, a failure leaves it; before, it stays (0, 0).
  EXPECT_FALSE(Decode(TgaFile({.x_origin = 5, .y_origin = 6}, Bgra({kA})), &pivot));
  EXPECT_EQ(pivot, (Point{5, 6}));
  // A depth of 4 is refused before the origin is read. pivot still holds (5, 6) from the call
  // before, so the (0, 0) below shows that LoadTga clears it first.
  EXPECT_FALSE(Decode(TgaFile({.x_origin = 5, .y_origin = 6, .bpp = 4}, ""), &pivot));
  EXPECT_EQ(pivot, (Point{0, 0}));
}

struct FailureCase {
  const char* name;
  std::string bytes;
  std::string message;
  // True for a case that logs its line and still returns storage, as image type 32 does.
  bool returns_storage = false;
};

TEST(TgaTest, EachFailureLogsItsLine) {
  const std::string raw4 = Bgra({kA, kB, kC, kD});
  // Several cases sit one step past a limit. A palette of 300 entries of 3 bytes needs 900 bytes
  // and gets 899. 16384 x 16384 x 4 bytes is refused, while one row fewer passes and fails at the
  // palette check instead. Packet byte 0x82 asks for three pixels in a row of two. With
  // color_map_first 16 and two entries, indices 16 and 17 are valid, so 15 and 18 fail.
  const FailureCase cases[] = {
      {"17 bytes", std::string(17, '\0'), "Error in LoadTga, size: 17 < sizeof(TgaHeader): 18 is too small."},
      {"1 x 5", TgaFile({.width = 1, .height = 5}, raw4), "Error in LoadTga, tga.xres: 1 < 2 is too small."},
      {"5 x 1", TgaFile({.width = 5, .height = 1}, raw4), "Error in LoadTga, tga.yres: 1 < 2 is too small."},
      {"4 bits per pixel", TgaFile({.bpp = 4}, raw4), "Error in LoadTga, tga.bpp: 4 is unsupported."},
      {"palette beyond the data",
       TgaFile({.color_map_type = 1, .image_type = 1, .color_map_length = 300, .color_map_entry_bits = 24,
                .bpp = 8},
               std::string(899, '\0')),
       "Error in LoadTga, size is too small."},
      {"16384 x 16384", TgaFile({.width = 16384, .height = 16384}, ""),
       "Error in LoadTga, sprite image is too large (16384x16384x4)."},
      {"16384 x 16383 passes the size limit", TgaFile({.image_type = 1, .width = 16384, .height = 16383}, ""),
       "Error in LoadTga, no palette included."},
      {"no data", TgaFile({}, ""), "Error in LoadTga, unexpected end of file."},
      {"short row", TgaFile({}, raw4.substr(0, 15)), "Error in LoadTga, unexpected end of file."},
      {"run without its pixel", TgaFile({.image_type = 10}, "\x81\x01\x02"s),
       "Error in LoadTga, unexpected end of file."},
      {"run crossing the row end", TgaFile({.image_type = 10}, "\x82"s + Bgra({kA}) + raw4),
       "Error in LoadTga, overflow in data format of file."},
      {"raw packet crossing the row end", TgaFile({.image_type = 10}, "\x02"s + raw4),
       "Error in LoadTga, overflow in data format of file."},
      {"index below the palette",
       TgaFile({.color_map_type = 1, .image_type = 1, .color_map_first = 16, .color_map_length = 2,
                .color_map_entry_bits = 24, .bpp = 8},
               std::string(6, '\0') + "\x10\x11\x0F\x10"s),
       "Error in LoadTga, entry_idx underflow in data fromat."},
      {"index past the palette",
       TgaFile({.color_map_type = 1, .image_type = 9, .color_map_first = 16, .color_map_length = 2,
                .color_map_entry_bits = 24, .bpp = 8},
               std::string(6, '\0') + "\x81\x12"s),
       "Error in LoadTga, entry_idx overflow in data fromat."},
      {"palette entries of 0 bits",
       TgaFile({.color_map_type = 1, .image_type = 1, .color_map_length = 2, .bpp = 8}, "\x00\x00\x00\x00"s),
       "Error in LoadTga, tga.color_map_entry_bits: 0 is unsupported."},
      {"type 32", TgaFile({.image_type = 32}, ""), "Error in LoadTga, unexpected file type: 32", true},
  };
  for (const FailureCase& c : cases) {
    LogCapture log;
    const auto storage = Decode(c.bytes);
    EXPECT_EQ(storage != nullptr, c.returns_storage) << c.name;
    // A new capture per case keeps earlier lines out, and the whole list is compared, so a second
    // line would fail the case as well.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << c.name;
  }
}

TEST(TgaTest, RunWritesUntilTheRowEndsThenFails) {
  // 0x83 repeats a pixel four times; with three left in the row that fails.
  LogCapture log;
  EXPECT_FALSE(Decode(TgaFile({.image_type = 10, .width = 4}, "\x00"s + Bgra({kA}) + "\x83"s + Bgra({kB}))));
  // Two runs of four end exactly at the row ends, so the same packet byte is accepted here, and
  // the one line expected below comes from the first decode.
  const auto storage = Decode(TgaFile({.image_type = 10, .width = 4}, "\x83"s + Bgra({kB}) + "\x83"s + Bgra({kC})));
  ASSERT_TRUE(storage);
  EXPECT_EQ(Words(*storage), (std::vector<uint32_t>{kB, kB, kB, kB, kC, kC, kC, kC}));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error in LoadTga, overflow in data format of file."});
}

TEST(TgaTest, TypeZeroIsATransparentImageWithoutAMessage) {
  LogCapture log;
  // Nothing follows the header. The default type 2 fails on that with an end-of-file message,
  // while type 0 gives 3 * 2 = 6 zero words.
  const auto storage = Decode(TgaFile({.image_type = 0, .width = 3, .height = 2}, ""));
  ASSERT_TRUE(storage);
  EXPECT_EQ(Words(*storage), std::vector<uint32_t>(6, 0));
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace velkor
