// Small builders shared by the graphics tests: sprites from pixel words, TGA
// and BMFont files assembled byte by byte, and a capture of logged lines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/draw/sprite.h"
#include "engine/formats/tga_format.h"
#include "support/test_host.h"

namespace velkor::test {

// A sprite made by Create, rows given bottom row first; all rows equally long.
inline Sprite MakeSprite(std::initializer_list<std::vector<uint32_t>> rows) {
  Sprite sprite;
  sprite.Create(static_cast<int32_t>(rows.begin()->size()), static_cast<int32_t>(rows.size()));
  int32_t y = 0;
  for (const std::vector<uint32_t>& row : rows) {
    for (size_t x = 0; x < row.size(); ++x) sprite.Pixels()[y * sprite.Stride() + x] = Rgba::FromWord(row[x]);
    ++y;
  }
  return sprite;
}

inline Sprite FilledSprite(int32_t width, int32_t height, uint32_t word) {
  Sprite sprite;
  sprite.Create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) sprite.Pixels()[y * sprite.Stride() + x] = Rgba::FromWord(word);
  }
  return sprite;
}

inline uint32_t PixelAt(const Sprite& sprite, int32_t x, int32_t y) {
  return sprite.Pixels()[y * sprite.Stride() + x].Word();
}
inline void SetPixel(const Sprite& sprite, int32_t x, int32_t y, uint32_t word) {
  sprite.Pixels()[y * sprite.Stride() + x] = Rgba::FromWord(word);
}

// A deterministic pixel pattern (xorshift) for comparisons between paths.
class PixelNoise {
 public:
  explicit PixelNoise(uint32_t seed) : state_(seed | 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Alpha 0, 255 or in between, a third each, random colour bytes.
  uint32_t MixedAlphaPixel() {
    const uint32_t colour = Next() & 0x00FFFFFF;
    switch (Next() % 3) {
      case 0: return colour;
      case 1: return colour | 0xFF000000u;
      default: return colour | (1 + Next() % 254) << 24;
    }
  }

 private:
  uint32_t state_;
};

inline Sprite NoiseSprite(int32_t width, int32_t height, uint32_t seed, bool mixed_alpha = true) {
  PixelNoise noise(seed);
  Sprite sprite;
  sprite.Create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      SetPixel(sprite, x, y, mixed_alpha ? noise.MixedAlphaPixel() : noise.Next());
    }
  }
  return sprite;
}

// The pixel words of a sprite's rectangle, bottom row first.
inline std::vector<uint32_t> Words(const Sprite& sprite) {
  std::vector<uint32_t> words;
  for (int32_t y = 0; y < sprite.Height(); ++y) {
    for (int32_t x = 0; x < sprite.Width(); ++x) words.push_back(PixelAt(sprite, x, y));
  }
  return words;
}

// ---- Byte building ------------------------------------------------------------
inline void PutU8(std::string* out, uint32_t value) { out->push_back(static_cast<char>(value & 0xFF)); }
inline void PutU16(std::string* out, uint32_t value) {
  PutU8(out, value);
  PutU8(out, value >> 8);
}
inline void PutU32(std::string* out, uint32_t value) {
  PutU16(out, value);
  PutU16(out, value >> 16);
}

struct TgaHeaderFields {
  uint32_t id_length = 0;
  uint32_t color_map_type = 0;
  uint32_t image_type = 2;
  uint32_t color_map_first = 0;
  uint32_t color_map_length = 0;
  uint32_t color_map_entry_bits = 0;
  int32_t x_origin = 0;
  int32_t y_origin = 0;
  uint32_t width = 2;
  uint32_t height = 2;
  uint32_t bpp = 32;
  uint32_t descriptor = 0;
};

// The 18-byte header followed by `body` (id, palette and image data).
inline std::string TgaFile(const TgaHeaderFields& h, const std::string& body) {
  // Each field keeps only the bytes the file has room for.
  std::vector<uint8_t> header;
  velkor::AppendTgaHeader(header, {.id_length = static_cast<uint8_t>(h.id_length),
                                   .color_map_type = static_cast<uint8_t>(h.color_map_type),
                                   .image_type = static_cast<uint8_t>(h.image_type),
                                   .color_map_first = static_cast<uint16_t>(h.color_map_first),
                                   .color_map_length = static_cast<uint16_t>(h.color_map_length),
                                   .color_map_entry_bits = static_cast<uint8_t>(h.color_map_entry_bits),
                                   .x_origin = static_cast<uint16_t>(h.x_origin),
                                   .y_origin = static_cast<uint16_t>(h.y_origin),
                                   .width = static_cast<uint16_t>(h.width),
                                   .height = static_cast<uint16_t>(h.height),
                                   .bits_per_pixel = static_cast<uint8_t>(h.bpp),
                                   .descriptor = static_cast<uint8_t>(h.descriptor)});
  return std::string(header.begin(), header.end()) + body;
}

// Uncompressed 32-bit true-colour pixels, stored as blue, green, red, alpha.
inline std::string Bgra(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t word : words) {
    PutU8(&out, word >> 16);
    PutU8(&out, word >> 8);
    PutU8(&out, word);
    PutU8(&out, word >> 24);
  }
  return out;
}

// ---- Logged lines -------------------------------------------------------------
// Runs the logger in a fresh temporary directory; Lines() stops it and
// returns what was written to log.txt, one entry per line.
class LogCapture {
 public:
  LogCapture() { StartLogger(); }
  ~LogCapture() { StopLogger(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() {
    StopLogger();
    const std::string text = ReadWholeFile(directory_.File("log.txt"));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    StartLogger();
    std::filesystem::remove(directory_.File("log.txt"));
    return lines;
  }
  const TempDirectory& directory() const { return directory_; }

 private:
  TempDirectory directory_;  // entered: log.txt is written here
};

}  // namespace velkor::test
