#include "engine/blit.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkor {
namespace {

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

// ---- Combines: s is the source pixel (or filtered sample), d the destination
// pixel, k_colour the colour argument. Each returns the new destination pixel.
// kFast tells the row-span path from the general paths (only tint differs).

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

struct AlphaCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t d, uint32_t /*k_colour*/) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    return MixColours(d, 255 - a, s, a);
  }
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

struct PremultipliedCombine {
  template <bool kFast>
  static uint32_t Apply(uint32_t s, uint32_t d, uint32_t /*k_colour*/) {
    const uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    const uint32_t k = 255 - a;
    // No saturation: a channel sum above 255 wraps, and red's carry can
    // ripple into blue through the middle byte.
    return (((((d & 0x00FF00FF) * k) >> 8) + (s & 0xFFFF00FF)) & 0x00FF00FF) |
           ((((d >> 8) & 255) * k + (s & 0xFFFFFF00)) & 0x0000FF00);
  }
};

// ---- Whole rows: n source pixels onto n destination pixels, walked left to
// right. A destination that starts inside the source run of the same storage
// row would read pixels it has just written; the plain walk keeps that
// order-dependent result exact.

inline bool WalkReadsOwnWrites(const Rgba* dst, const Rgba* src, int64_t n) {
  return dst > src && dst < src + n;
}

template <typename Combine, bool kFast>
void CombineRowPlain(Rgba* dst, const Rgba* src, int64_t n, uint32_t k_colour) {
  for (int64_t i = 0; i < n; ++i) {
    StoreWord(dst + i, Combine::template Apply<kFast>(LoadWord(src + i), LoadWord(dst + i), k_colour));
  }
}

template <typename Combine, bool kFast>
struct RowCombiner {
  static void Run(Rgba* dst, const Rgba* src, int64_t n, uint32_t k_colour) {
    CombineRowPlain<Combine, kFast>(dst, src, n, k_colour);
  }
};

template <bool kFast>
struct RowCombiner<CopyCombine, kFast> {
  static void Run(Rgba* dst, const Rgba* src, int64_t n, uint32_t k_colour) {
    if (WalkReadsOwnWrites(dst, src, n)) {
      CombineRowPlain<CopyCombine, kFast>(dst, src, n, k_colour);
    } else {
      std::memmove(static_cast<void*>(dst), src, static_cast<size_t>(n) * sizeof(Rgba));
    }
  }
};

#if defined(__SSE2__)
// Four pixels at a time, the same per-channel (d * k + s * a) >> 8 in 16-bit
// lanes (every sum stays below 65536), alpha byte 0; opaque source pixels are
// taken whole and transparent ones leave the destination as it was.
template <bool kFast>
struct RowCombiner<AlphaCombine, kFast> {
  static void Run(Rgba* dst, const Rgba* src, int64_t n, uint32_t k_colour) {
    if (WalkReadsOwnWrites(dst, src, n)) {
      CombineRowPlain<AlphaCombine, kFast>(dst, src, n, k_colour);
      return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colour_mask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i all_255 = _mm_set1_epi16(255);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i s_alpha = _mm_and_si128(s, alpha_mask);
      const __m128i opaque = _mm_cmpeq_epi32(s_alpha, alpha_mask);
      const __m128i clear = _mm_cmpeq_epi32(s_alpha, zero);
      const int opaque_bits = _mm_movemask_epi8(opaque);
      if (opaque_bits == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
        continue;
      }
      const int clear_bits = _mm_movemask_epi8(clear);
      if (clear_bits == 0xFFFF) continue;
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));

      const __m128i s_lo = _mm_unpacklo_epi8(s, zero);
      const __m128i s_hi = _mm_unpackhi_epi8(s, zero);
      const __m128i d_lo = _mm_unpacklo_epi8(d, zero);
      const __m128i d_hi = _mm_unpackhi_epi8(d, zero);
      const __m128i a_lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_lo, 0xFF), 0xFF);
      const __m128i a_hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s_hi, 0xFF), 0xFF);
      const __m128i k_lo = _mm_sub_epi16(all_255, a_lo);
      const __m128i k_hi = _mm_sub_epi16(all_255, a_hi);
      const __m128i r_lo =
          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d_lo, k_lo), _mm_mullo_epi16(s_lo, a_lo)), 8);
      const __m128i r_hi =
          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d_hi, k_hi), _mm_mullo_epi16(s_hi, a_hi)), 8);
      __m128i blended = _mm_and_si128(_mm_packus_epi16(r_lo, r_hi), colour_mask);

      // opaque lanes take s, clear lanes keep d, the rest the blend.
      blended = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
      blended = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blended);
    }
    CombineRowPlain<AlphaCombine, kFast>(dst + i, src + i, n - i, k_colour);
  }
};
#endif

// ---- Bilinear sample of four neighbours with 8-bit weights; the weights sum
// to 255 * 255 and the result is divided by 65536, which darkens slightly.
inline uint32_t BilinearSample(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                               uint32_t fy) {
  const uint32_t w00 = (255 - fy) * (255 - fx);
  const uint32_t w01 = (255 - fy) * fx;
  const uint32_t w10 = fy * (255 - fx);
  const uint32_t w11 = fy * fx;
  uint32_t sample = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = (((p00 >> shift) & 255) * w00 + ((p01 >> shift) & 255) * w01 +
                        ((p10 >> shift) & 255) * w10 + ((p11 >> shift) & 255) * w11) >>
                       16;
    sample |= c << shift;
  }
  return sample;
}

// ---- Geometry. Positions are computed in 64 bits so that any position,
// however far off, clips instead of overflowing.

struct Clip {
  int64_t x0, y0;                 // destination of the drawn area's lower-left pixel
  int64_t first_row, end_row;     // visible rows of the drawn area
  int64_t first_col, end_col;     // visible columns
};

// false when nothing is visible.
bool ClipArea(const Sprite& to, int64_t x0, int64_t y0, int64_t width, int64_t height, Clip* clip) {
  clip->x0 = x0;
  clip->y0 = y0;
  clip->first_row = std::max<int64_t>(0, -y0);
  clip->end_row = std::min<int64_t>(to.rect_height_ - y0, height);
  clip->first_col = std::max<int64_t>(0, -x0);
  clip->end_col = std::min<int64_t>(to.rect_width_ - x0, width);
  return clip->first_row < clip->end_row && clip->first_col < clip->end_col;
}

// Storage row of the destination for row `row` of the drawn area, at the
// area's column 0 (the pointer is only offset by visible columns).
inline Rgba* DestinationRow(const Sprite& to, const Clip& clip, int64_t row) {
  SpriteInstance& storage = *to.storage_;
  return storage.pixels_.data() + (to.offset_y_ + clip.y0 + row) * storage.width_ + to.offset_x_ + clip.x0;
}

// Row v of the source rectangle.
inline const Rgba* SourceRow(const Sprite& from, int64_t v) {
  const SpriteInstance& storage = *from.storage_;
  return storage.pixels_.data() + (from.offset_y_ + v) * storage.width_ + from.offset_x_;
}

// Unscaled draw of a whole storage with row spans: only the columns inside
// each row's span are visited.
template <typename Combine>
void BlitRowSpans(const Sprite& to, int32_t to_x, int32_t to_y, const Sprite& from, uint32_t k_colour) {
  const SpriteInstance& source = *from.storage_;
  Clip clip;
  if (!ClipArea(to, int64_t{to_x} - from.pivot_x_, int64_t{to_y} - from.pivot_y_, source.width_,
                source.height_, &clip)) {
    return;
  }
  for (int64_t i = clip.first_row; i < clip.end_row; ++i) {
    const RowSpan span = source.row_spans_[static_cast<size_t>(i)];
    const int64_t first = std::max<int64_t>(span.first, clip.first_col);
    const int64_t end = std::min<int64_t>(span.end, clip.end_col);
    if (first >= end) continue;
    RowCombiner<Combine, true>::Run(DestinationRow(to, clip, i) + first,
                                    source.pixels_.data() + i * source.width_ + first, end - first,
                                    k_colour);
  }
}

template <typename Combine>
void BlitNearest(const Sprite& to, int32_t to_width, int32_t to_height, const Sprite& from,
                 int32_t from_width, int32_t from_height, const Clip& clip, uint32_t k_colour) {
  const int64_t step_x = (int64_t{from_width} * 65536) / to_width;
  const int64_t step_y = (int64_t{from_height} * 65536) / to_height;
  const int64_t src_x0 = (clip.first_col * from_width) / to_width;
  const int64_t base_y = (clip.first_row * from_height * 65536) / to_height;
  const int64_t columns = clip.end_col - clip.first_col;
  int64_t acc_y = base_y;
  for (int64_t row = clip.first_row; row < clip.end_row; ++row) {
    const int64_t v = acc_y / 65536;
    acc_y += step_y;
    const Rgba* src = SourceRow(from, v);
    Rgba* dst = DestinationRow(to, clip, row) + clip.first_col;
    if (step_x == 65536) {
      RowCombiner<Combine, false>::Run(dst, src + src_x0, columns, k_colour);
      continue;
    }
    int64_t u = src_x0;
    int64_t sum = 0;
    for (int64_t col = 0; col < columns; ++col) {
      StoreWord(dst + col, Combine::template Apply<false>(LoadWord(src + u), LoadWord(dst + col), k_colour));
      sum += step_x;
      if (sum > 0) u = src_x0 + (sum >> 16);
    }
  }
}

template <typename Combine>
void BlitBilinear(const Sprite& to, int32_t to_width, int32_t to_height, const Sprite& from,
                  int32_t from_width, int32_t from_height, const Clip& clip, uint32_t k_colour) {
  const int64_t step_x = (int64_t{from_width} * 65536) / to_width;
  const int64_t step_y = (int64_t{from_height} * 65536) / to_height;
  const int64_t src_x0 = (clip.first_col * from_width) / to_width;
  const int64_t base_y = (clip.first_row * from_height * 65536) / to_height;
  const int64_t last_col = from_width - 1;
  int64_t acc_y = -32767;
  uint32_t fy = 0;
  for (int64_t row = clip.first_row; row < clip.end_row; ++row) {
    const int64_t ya = (acc_y + base_y) / 65536;
    const int64_t yb = std::min<int64_t>(ya + 1, from_height - 1);
    const Rgba* row_a = SourceRow(from, ya);
    const Rgba* row_b = SourceRow(from, yb);
    Rgba* dst = DestinationRow(to, clip, row);
    int64_t acc_x = -32767;
    int64_t u = src_x0;
    uint32_t fx = 0;
    for (int64_t col = clip.first_col; col < clip.end_col; ++col) {
      const int64_t u1 = std::min(u + 1, last_col);
      const uint32_t sample = BilinearSample(LoadWord(row_a + u), LoadWord(row_a + u1), LoadWord(row_b + u),
                                             LoadWord(row_b + u1), fx, fy);
      StoreWord(dst + col, Combine::template Apply<false>(sample, LoadWord(dst + col), k_colour));
      acc_x += step_x;
      if (acc_x > 0) {
        u = src_x0 + (acc_x >> 16);
        fx = static_cast<uint32_t>(acc_x >> 8) & 255;
      }
    }
    acc_y += step_y;
    if (acc_y > 0) fy = static_cast<uint32_t>(acc_y >> 8) & 255;
  }
}

template <typename Combine, SampleFilter kFilter>
void Blit(Sprite to, int32_t to_x, int32_t to_y, int32_t to_width, int32_t to_height, const Sprite& from,
          int32_t from_width, int32_t from_height, Rgba colour) {
  if (!to.storage_ || !from.storage_) return;
  if (to_width <= 0 || to_height <= 0 || from_width <= 0 || from_height <= 0) return;
  if (from_width > from.rect_width_ || from_height > from.rect_height_) return;
  const uint32_t k_colour = colour.Word();
  const SpriteInstance& source = *from.storage_;
  const bool fast = to_width == from_width && to_height == from_height && from.offset_x_ == 0 &&
                    from.offset_y_ == 0 && from.rect_width_ == source.width_ &&
                    from.rect_height_ == source.height_ && !source.row_spans_.empty() &&
                    source.row_spans_.size() == static_cast<size_t>(source.height_);
  if (fast) {
    BlitRowSpans<Combine>(to, to_x, to_y, from, k_colour);
    return;
  }
  Clip clip;
  const int64_t x0 = to_x - (int64_t{from.pivot_x_} * to_width) / from_width;
  const int64_t y0 = to_y - (int64_t{from.pivot_y_} * to_height) / from_height;
  if (!ClipArea(to, x0, y0, to_width, to_height, &clip)) return;
  if constexpr (kFilter == kSampleNearest) {
    BlitNearest<Combine>(to, to_width, to_height, from, from_width, from_height, clip, k_colour);
  } else {
    BlitBilinear<Combine>(to, to_width, to_height, from, from_width, from_height, clip, k_colour);
  }
}

template <typename Combine>
constexpr BlitRoutine kRoutinePair[2] = {&Blit<Combine, kSampleNearest>, &Blit<Combine, kSampleBilinear>};

constexpr const BlitRoutine* kRoutines[6] = {
    kRoutinePair<CopyCombine>, kRoutinePair<AlphaCombine>, kRoutinePair<TintCombine>,
    kRoutinePair<AddCombine>,  kRoutinePair<SolidCombine>, kRoutinePair<PremultipliedCombine>,
};

}  // namespace

BlitRoutine GetBlitRoutine(BlendMode mode, SampleFilter filter) {
  if (mode < kBlendCopy || mode > kBlendPremultiplied) return nullptr;
  if (filter != kSampleNearest && filter != kSampleBilinear) return nullptr;
  return kRoutines[mode][filter];
}

void Sprite::Draw(Sprite to_sprite, int32_t to_x, int32_t to_y, BlendMode mode, SampleFilter filter,
                  Rgba colour) const {
  if (!storage_ || !to_sprite.storage_) return;
  const BlitRoutine routine = GetBlitRoutine(mode, filter);
  if (!routine) return;
  routine(std::move(to_sprite), to_x, to_y, rect_width_, rect_height_, *this, rect_width_, rect_height_,
          colour);
}

}  // namespace velkor
