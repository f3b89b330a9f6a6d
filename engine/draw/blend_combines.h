// The per-pixel combine of each blend mode, on the little-endian word
// 0xAABBGGRR: s is the source pixel (or filtered sample), d the destination
// pixel, k_colour the colour argument; each returns the new destination
// pixel. kFast tells the row-span path from the general paths (only tint
// differs). The blitter and its row kernels share them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/draw/sprite.h"

namespace velkor {

static_assert(std::endian::native == std::endian::little,
              "the blend formulas work on the little-endian word 0xAABBGGRR");

// Pixels are handled as 32-bit words; memcpy keeps this free of aliasing
// trouble and compiles to one load or store.
inline uint32_t LoadWord(const Rgba* pixel) {
  uint32_t word;
  std::memcpy(&word, pixel, 4);
  return word;
}
inline void StoreWord(Rgba* pixel, uint32_t word) { std::memcpy(static_cast<void*>(pixel), &word, 4); }

struct CopyCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t /*d*/, uint32_t /*k_colour*/) {
    return s;
  }
};

// (x * wx + y * wy) >> 8 per colour channel with wx + wy = 255, alpha byte 0.
// Red and blue share one multiplication: each lane's sum stays below 65536.
inline uint32_t MixColours(uint32_t x, uint32_t wx, uint32_t y, uint32_t wy) {
  const uint32_t red_blue = (((x & 0x00FF00FF) * wx + (y & 0x00FF00FF) * wy) >> 8) & 0x00FF00FF;
  const uint32_t green = (((x >> 8) & 255) * wx + ((y >> 8) & 255) * wy) & 0x0000FF00;
  return red_blue | green;
}

// The modes keyed by the source's alpha: an opaque pixel replaces, a clear one
// leaves the destination, the rest go through the mode's Blend.
template <typename Mode>
struct AlphaKeyedCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t d, uint32_t /*k_colour*/) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    return Mode::Blend(s, d, a);
  }
};

struct AlphaCombine : AlphaKeyedCombine<AlphaCombine> {
  // The blending case, 0 < a < 255 (harmless, and unused, at 0 and 255).
  static uint32_t Blend(uint32_t s, uint32_t d, uint32_t a) { return MixColours(d, 255 - a, s, a); }
};

struct TintCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t d, uint32_t k_colour) {
    const uint32_t ka = k_colour >> 24;
    const uint32_t a = ((ka + 1) * (s >> 24)) >> 8;
    if (a == 0) return d;
    const uint32_t kr = k_colour & 255, kg = (k_colour >> 8) & 255, kb = (k_colour >> 16) & 255;
    const uint32_t sr = s & 255, sg = (s >> 8) & 255, sb = (s >> 16) & 255;
    if (a == 255) {
      const uint32_t r = ((kr + 1) * sr) >> 8;
      const uint32_t g = ((kg + 1) * sg) >> 8;
      const uint32_t b = ((kb + 1) * sb) >> 8;
      return r | g << 8 | b << 16 | (kFast ? 0xFF000000u : 0u);
    }
    const uint32_t k = 255 - a;
    const uint32_t dr = d & 255, dg = (d >> 8) & 255, db = (d >> 16) & 255;
    const uint32_t r = (kr * ((sr * a) >> 8) + dr * k) >> 8;
    const uint32_t b = (kb * ((sb * a) >> 8) + db * k) >> 8;
    const uint32_t g = ((((kg + 1) * sg * a) >> 8) + dg * k) >> 8;
    return r | g << 8 | b << 16;
  }
};

struct AddCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t d, uint32_t /*k_colour*/) {
    const uint32_t r = std::min<uint32_t>((d & 255) + (s & 255), 255);
    const uint32_t g = std::min<uint32_t>(((d >> 8) & 255) + ((s >> 8) & 255), 255);
    const uint32_t b = std::min<uint32_t>(((d >> 16) & 255) + ((s >> 16) & 255), 255);
    return r | g << 8 | b << 16 | 0xFF000000u;
  }
};

struct SolidCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t d, uint32_t k_colour) {
    const uint32_t a = (((k_colour >> 24) + 1) * (s >> 24)) >> 8;
    if (a == 255) return k_colour;
    if (a == 0) return d;
    return MixColours(k_colour, a, d, 255 - a);
  }
};

struct PremultipliedCombine : AlphaKeyedCombine<PremultipliedCombine> {
  // The blending case, 0 < a < 255 (harmless, and unused, at 0 and 255).
  static uint32_t Blend(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t k = 255 - a;
    // No saturation: a channel sum above 255 wraps, and red's carry can
    // ripple into blue through the middle byte.
    return (((((d & 0x00FF00FF) * k) >> 8) + (s & 0xFFFF00FF)) & 0x00FF00FF) |
           ((((d >> 8) & 255) * k + (s & 0xFFFFFF00)) & 0x0000FF00);
  }
};

// n source pixels onto n destination pixels, left to right, one at a time.
template <typename Combine, bool kFast>
void CombineRowPlain(Rgba* dst, const Rgba* src, int64_t n, uint32_t k_colour) {
  for (int64_t i = 0; i < n; ++i) {
    StoreWord(dst + i, Combine::template Apply<kFast>(LoadWord(src + i), LoadWord(dst + i), k_colour));
  }
}

}  // namespace velkor
