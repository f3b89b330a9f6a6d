// Whole-row blend kernels: plain, SSE2 and AVX2, chosen at run time.
#include "engine/draw/blit_rows.h"

#include "engine/core/simd.h"
#include "engine/draw/blend_combines.h"

#if VELKOR_HAS_SSE2
#include <immintrin.h>
// The AVX2 kernel is chosen at run time on x86-64 alone. GCC cannot keep
// 32-byte stack slots aligned on 64-bit Windows, so a spilled AVX2 register
// could fault there; that build keeps to SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define VELKOR_ROWS_AVX2 1
#endif
#endif

namespace velkor {

void AlphaRowPlain(Rgba* dst, const Rgba* src, int64_t n) {
  CombineRowPlain<AlphaCombine, true>(dst, src, n, 0);
}

void PremultipliedRowPlain(Rgba* dst, const Rgba* src, int64_t n) {
  CombineRowPlain<PremultipliedCombine, true>(dst, src, n, 0);
}

// Both vector versions work on pixels split into 16-bit lanes without
// unpacking: the red-blue lanes (s & 0x00FF00FF) and the green-alpha lanes
// (s >> 8 per 16 bits), each multiplied by the weight a or k = 255 - a held in
// both lanes of its pixel. Every product and sum stays below 65536, so the
// lanes give exactly the per-channel formulas. A block whose pixels are all
// opaque is stored without reading the destination and one whose pixels are
// all clear is left alone; in other blocks opaque and clear pixels are
// selected per pixel, not branched to. Pictures and glyphs are mostly long
// opaque and clear runs, where the skip doubles the speed; in content of
// short runs of every kind the block test mispredicts and costs about half
// (row benchmark, docs/benchmarks.md).

#if VELKOR_HAS_SSE2
namespace {

// Alpha, as MixColours(d, k, s, a): ((d * k + s * a) >> 8) per channel, alpha 0.
inline __m128i AlphaBlend4(__m128i s, __m128i d, __m128i a, __m128i k) {
  const __m128i low_bytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i red_blue = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, low_bytes), k), _mm_mullo_epi16(_mm_and_si128(s, low_bytes), a)),
      8);
  const __m128i green = _mm_and_si128(
      _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), k), _mm_mullo_epi16(_mm_srli_epi16(s, 8), a)),
      _mm_set1_epi32(0x0000FF00));
  return _mm_or_si128(red_blue, green);
}

// Premultiplied: red = ((d.r k) >> 8) + s.r, whose carry goes into blue's
// product before its shift, as in the 32-bit word formula; green =
// ((d.g k) >> 8) + s.g; every lane wraps at 256 and alpha is 0.
inline __m128i PremultipliedBlend4(__m128i s, __m128i d, __m128i k) {
  const __m128i low_bytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i source_red_blue = _mm_and_si128(s, low_bytes);
  __m128i product = _mm_mullo_epi16(_mm_and_si128(d, low_bytes), k);  // d.r k, d.b k
  const __m128i red = _mm_add_epi16(_mm_srli_epi16(product, 8), source_red_blue);
  const __m128i carry = _mm_slli_epi32(_mm_srli_epi16(red, 8), 16);  // red's carry into blue's lane
  product = _mm_add_epi16(product, carry);
  const __m128i red_blue = _mm_and_si128(_mm_add_epi16(_mm_srli_epi16(product, 8), source_red_blue), low_bytes);
  const __m128i green = _mm_and_si128(
      _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), k), _mm_and_si128(s, _mm_set1_epi32(0xFF00FF00u))),
      _mm_set1_epi32(0x0000FF00));
  return _mm_or_si128(red_blue, green);
}

// a in both 16-bit lanes of each pixel.
inline __m128i AlphaLanes4(__m128i s) {
  const __m128i a = _mm_srli_epi32(s, 24);
  return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// Opaque lanes take s, clear lanes keep d, the rest the blend.
inline __m128i Select4(__m128i blended, __m128i s, __m128i d, __m128i opaque, __m128i clear) {
  blended = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
  return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended));
}

template <bool kPremultiplied>
void BlendRowSse2(Rgba* dst, const Rgba* src, int64_t n) {
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i low_bytes = _mm_set1_epi32(0x00FF00FF);
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i s_alpha = _mm_and_si128(s, alpha_mask);
    const __m128i opaque = _mm_cmpeq_epi32(s_alpha, alpha_mask);
    const __m128i clear = _mm_cmpeq_epi32(s_alpha, _mm_setzero_si128());
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {  // all 4 opaque
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;  // all 4 clear
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i a = AlphaLanes4(s);
    const __m128i k = _mm_xor_si128(a, low_bytes);
    const __m128i blended = kPremultiplied ? PremultipliedBlend4(s, d, k) : AlphaBlend4(s, d, a, k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Select4(blended, s, d, opaque, clear));
  }
  if constexpr (kPremultiplied) {
    PremultipliedRowPlain(dst + i, src + i, n - i);
  } else {
    AlphaRowPlain(dst + i, src + i, n - i);
  }
}

void AlphaRowSse2(Rgba* dst, const Rgba* src, int64_t n) { BlendRowSse2<false>(dst, src, n); }
void PremultipliedRowSse2(Rgba* dst, const Rgba* src, int64_t n) { BlendRowSse2<true>(dst, src, n); }

}  // namespace
#endif

#if VELKOR_ROWS_AVX2
namespace {

#define VELKOR_AVX2 __attribute__((target("avx2")))

VELKOR_AVX2 inline __m256i AlphaBlend8(__m256i s, __m256i d, __m256i a, __m256i k) {
  const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF);
  const __m256i red_blue = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), k),
                                                              _mm256_mullo_epi16(_mm256_and_si256(s, low_bytes), a)),
                                             8);
  const __m256i green = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k),
                                                          _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), a)),
                                         _mm256_set1_epi32(0x0000FF00));
  return _mm256_or_si256(red_blue, green);
}

VELKOR_AVX2 inline __m256i PremultipliedBlend8(__m256i s, __m256i d, __m256i k) {
  const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF);
  const __m256i source_red_blue = _mm256_and_si256(s, low_bytes);
  __m256i product = _mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), k);
  const __m256i red = _mm256_add_epi16(_mm256_srli_epi16(product, 8), source_red_blue);
  product = _mm256_add_epi16(product, _mm256_slli_epi32(_mm256_srli_epi16(red, 8), 16));
  const __m256i red_blue =
      _mm256_and_si256(_mm256_add_epi16(_mm256_srli_epi16(product, 8), source_red_blue), low_bytes);
  const __m256i green = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k),
                                                          _mm256_and_si256(s, _mm256_set1_epi32(0xFF00FF00u))),
                                         _mm256_set1_epi32(0x0000FF00));
  return _mm256_or_si256(red_blue, green);
}

// One block of 8: opaque lanes take s, clear lanes keep d, the rest the blend.
template <bool kPremultiplied>
VELKOR_AVX2 inline __m256i BlendSelect8(__m256i s, __m256i d) {
  const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i low_bytes = _mm256_set1_epi32(0x00FF00FF);
  // Byte 3 of each pixel (its alpha) into bytes 0 and 2, zeros elsewhere.
  const __m256i alpha_lanes = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                               3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  const __m256i a = _mm256_shuffle_epi8(s, alpha_lanes);
  const __m256i k = _mm256_xor_si256(a, low_bytes);
  __m256i out = kPremultiplied ? PremultipliedBlend8(s, d, k) : AlphaBlend8(s, d, a, k);
  const __m256i s_alpha = _mm256_and_si256(s, alpha_mask);
  out = _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi32(s_alpha, alpha_mask));
  return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(s_alpha, _mm256_setzero_si256()));
}

template <bool kPremultiplied>
VELKOR_AVX2 void BlendRowAvx2(Rgba* dst, const Rgba* src, int64_t n) {
  const __m256i alpha_mask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i* d = reinterpret_cast<__m256i*>(dst + i);
    if (_mm256_testc_si256(s, alpha_mask)) {  // all 8 opaque
      _mm256_storeu_si256(d, s);
    } else if (!_mm256_testz_si256(s, alpha_mask)) {  // not all 8 clear
      _mm256_storeu_si256(d, BlendSelect8<kPremultiplied>(s, _mm256_loadu_si256(d)));
    }
  }
  // GCC leaves the upper halves dirty on the tail call below, and then every
  // SSE instruction of the thread runs several times slower on some
  // processors until the next vzeroupper (measured: 5x in the SSE2 kernel).
  _mm256_zeroupper();
  BlendRowSse2<kPremultiplied>(dst + i, src + i, n - i);
}

void AlphaRowAvx2(Rgba* dst, const Rgba* src, int64_t n) { BlendRowAvx2<false>(dst, src, n); }
void PremultipliedRowAvx2(Rgba* dst, const Rgba* src, int64_t n) { BlendRowAvx2<true>(dst, src, n); }

#undef VELKOR_AVX2

}  // namespace
#endif

const std::vector<RowKernels>& AvailableRowKernels() {
  static const std::vector<RowKernels> kernels = [] {
    std::vector<RowKernels> list{{"plain", AlphaRowPlain, PremultipliedRowPlain}};
#if VELKOR_HAS_SSE2
    list.push_back({"sse2", AlphaRowSse2, PremultipliedRowSse2});
#endif
#if VELKOR_ROWS_AVX2
    __builtin_cpu_init();  // this may run before the library's own start-up code
    if (__builtin_cpu_supports("avx2")) list.push_back({"avx2", AlphaRowAvx2, PremultipliedRowAvx2});
#endif
    return list;
  }();
  return kernels;
}

const RowKernels& BestRowKernels() {
  static const RowKernels& best = AvailableRowKernels().back();
  return best;
}

}  // namespace velkor
