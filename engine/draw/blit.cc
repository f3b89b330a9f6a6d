// The blitter: clipping, row spans and the per-mode, per-filter pixel walks.
#include "engine/draw/blit.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/draw/blend_combines.h"
#include "engine/draw/blit_rows.h"

namespace velkor {
namespace {

// ---- Whole rows: n source pixels onto n destination pixels, walked left to
// right. A destination that starts inside the source run of the same storage
// row would read pixels it has just written; the plain walk keeps that
// order-dependent result exact.

inline bool WalkReadsOwnWrites(const Rgba* dst, const Rgba* src, int64_t n) {
  // Equal pointers do not count, since each pixel is read before it is overwritten; a destination
  // below the source only overwrites pixels already read.
  return dst > src && dst < src + n;
}

// Rows narrower than this are combined inline: a vector kernel's call and
// its chain of tails cost more than a few pixels do (1-pixel columns).
constexpr int64_t kNarrowRow = 8;

// The whole-row walk of one mode, chosen once per blit: the row kernel of
// the alpha and premultiplied modes, memmove for copy, the plain walk for
// the rest. Only a source and destination of one storage can overlap, so
// only such a blit looks for a row that reads its own writes.
template <typename Combine, bool kFast>
class RowWalk {
  static constexpr bool kHasKernel =
      std::is_same_v<Combine, AlphaCombine> || std::is_same_v<Combine, PremultipliedCombine>;

 public:
  explicit RowWalk(bool may_overlap) : may_overlap_(may_overlap) {
    if constexpr (std::is_same_v<Combine, AlphaCombine>) kernel_ = BestRowKernels().alpha;  // blit_rows.h
    if constexpr (std::is_same_v<Combine, PremultipliedCombine>) kernel_ = BestRowKernels().premultiplied;
  }

  void operator()(Rgba* dst, const Rgba* src, int64_t n, uint32_t k_colour) const {
    if constexpr (kHasKernel) {
      // Pixel by pixel, left to right, is the plain walk itself: a narrow
      // row needs no overlap test.
      if (n < kNarrowRow) {
        for (int64_t i = 0; i < n; ++i) Pixel(dst + i, src + i, k_colour);
        return;
      }
    }
    if (may_overlap_ && WalkReadsOwnWrites(dst, src, n)) {
      CombineRowPlain<Combine, kFast>(dst, src, n, k_colour);
    } else if constexpr (std::is_same_v<Combine, CopyCombine>) {
      std::memmove(static_cast<void*>(dst), src, static_cast<size_t>(n) * sizeof(Rgba));
    } else if constexpr (kHasKernel) {
      kernel_(dst, src, n);
    } else {
      CombineRowPlain<Combine, kFast>(dst, src, n, k_colour);
    }
  }

  // One pixel, as a column's rows are: it is read before it is written, so
  // overlap does not matter. The destination is read only to be blended: a
  // column's rows lie far apart, and waiting for each of them costs more
  // than the occasional mispredicted branch.
  static void Pixel(Rgba* dst, const Rgba* src, uint32_t k_colour) {
    if constexpr (kHasKernel) {
      const uint32_t s = LoadWord(src);
      const uint32_t a = s >> 24;
      if (a == 255) {
        StoreWord(dst, s);
      } else if (a != 0) {
        StoreWord(dst, Combine::Blend(s, LoadWord(dst), a));
      }
    } else {
      StoreWord(dst, Combine::template Apply<kFast>(LoadWord(src), LoadWord(dst), k_colour));
    }
  }

 private:
  bool may_overlap_;
  RowKernel kernel_ = nullptr;
};

// ---- Bilinear sample of four neighbours with 8-bit weights; the weights sum
// to 255 * 255 and the result is divided by 65536, which darkens slightly.
inline uint32_t BilinearSample(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                               uint32_t fy) {
  // The largest possible result is 255 * 65025 >> 16 = 253. This holds for alpha too, so a
  // filtered sample never reaches the combines' shortcut for alpha 255.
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
  // Ranges are half-open and count from the drawn area's own corner. On a target 100 wide, an area
  // 50 wide at x0 = -10 keeps columns 10 to 50, and at x0 = 80 columns 0 to 20.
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

// Unscaled draw of width x height pixels of a whole storage with row spans:
// only the columns inside each row's span are visited.
template <typename Combine>
void BlitRowSpans(const Sprite& to, int32_t to_x, int32_t to_y, int32_t width, int32_t height, const Sprite& from,
                  uint32_t k_colour) {
  const SpriteInstance& source = *from.storage_;
  Clip clip;
  if (!ClipArea(to, int64_t{to_x} - from.pivot_x_, int64_t{to_y} - from.pivot_y_, width, height, &clip)) {
    return;
  }
  const RowWalk<Combine, true> walk(to.storage_ == from.storage_);
  // Held in locals: the pixel stores may alias the storages' fields, which
  // would otherwise be read again on every row.
  const RowSpan* const spans = source.row_spans_.data();
  const int64_t first_col = clip.first_col, end_col = clip.end_col, end_row = clip.end_row;
  const int64_t dst_stride = to.storage_->width_, src_stride = source.width_;
  Rgba* dst_row = DestinationRow(to, clip, clip.first_row);
  const Rgba* src_row = source.pixels_.data() + clip.first_row * src_stride;
  if (end_col - first_col == 1) {  // a column: one test and one pixel a row
    for (int64_t i = clip.first_row; i < end_row; ++i, dst_row += dst_stride, src_row += src_stride) {
      const RowSpan span = spans[i];
      if (span.first <= first_col && first_col < span.end) walk.Pixel(dst_row + first_col, src_row + first_col, k_colour);
    }
    return;
  }
  for (int64_t i = clip.first_row; i < end_row; ++i, dst_row += dst_stride, src_row += src_stride) {
    const RowSpan span = spans[i];
    const int64_t first = std::max<int64_t>(span.first, first_col);
    const int64_t end = std::min<int64_t>(span.end, end_col);
    if (first >= end) continue;
    walk(dst_row + first, src_row + first, end - first, k_colour);
  }
}

// value * to / from, rounded toward zero; an unscaled draw (to == from)
// skips the 64-bit division, which costs more than a short column's pixels.
inline int64_t Scale(int64_t value, int64_t to, int64_t from) { return to == from ? value : value * to / from; }

// The source rows of a nearest walk, row (position >> 16) for position =
// start + n * step (both at least 0), stepped as a whole part and a 16-bit
// fraction: an addition a row instead of a division and a multiplication.
class SourceRowStep {
 public:
  SourceRowStep(const Rgba* origin, int64_t stride, int64_t start, int64_t step)
      : row_(origin + (start >> 16) * stride),
        whole_step_((step >> 16) * stride),
        carry_step_(whole_step_ + stride),
        fraction_(start & 0xFFFF),
        fraction_step_(step & 0xFFFF) {}

  // This row, and steps to the next.
  const Rgba* Next() {
    const Rgba* const row = row_;
    fraction_ += fraction_step_;
    row_ += fraction_ > 0xFFFF ? carry_step_ : whole_step_;
    fraction_ &= 0xFFFF;
    return row;
  }

 private:
  const Rgba* row_;
  int64_t whole_step_;
  int64_t carry_step_;
  int64_t fraction_;
  int64_t fraction_step_;
};

template <typename Combine>
void BlitNearest(const Sprite& to, int32_t to_width, int32_t to_height, const Sprite& from,
                 int32_t from_width, int32_t from_height, const Clip& clip, uint32_t k_colour) {
  const int64_t step_x = Scale(65536, from_width, to_width);
  const int64_t step_y = Scale(65536, from_height, to_height);
  const int64_t src_x0 = Scale(clip.first_col, from_width, to_width);
  const int64_t base_y = Scale(clip.first_row * 65536, from_height, to_height);
  const int64_t columns = clip.end_col - clip.first_col;
  const RowWalk<Combine, false> walk(to.storage_ == from.storage_);
  // Held in locals, as in BlitRowSpans.
  const int64_t dst_stride = to.storage_->width_;
  const int64_t end_row = clip.end_row;
  const Rgba* const src_origin = SourceRow(from, 0);
  const int64_t src_stride = from.storage_->width_;
  Rgba* dst = DestinationRow(to, clip, clip.first_row) + clip.first_col;
  SourceRowStep rows(src_origin, src_stride, base_y, step_y);
  // Two loops rather than a test a row: the unscaled one keeps its few
  // values in registers.
  if (step_x == 65536) {
    for (int64_t row = clip.first_row; row < end_row; ++row, dst += dst_stride) {
      walk(dst, rows.Next() + src_x0, columns, k_colour);
    }
    return;
  }
  for (int64_t row = clip.first_row; row < end_row; ++row, dst += dst_stride) {
    const Rgba* const src = rows.Next();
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
  const int64_t step_x = Scale(65536, from_width, to_width);
  const int64_t step_y = Scale(65536, from_height, to_height);
  const int64_t src_x0 = Scale(clip.first_col, from_width, to_width);
  const int64_t base_y = Scale(clip.first_row * 65536, from_height, to_height);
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
    BlitRowSpans<Combine>(to, to_x, to_y, to_width, to_height, from, k_colour);
    return;
  }
  Clip clip;
  const int64_t x0 = to_x - Scale(from.pivot_x_, to_width, from_width);
  const int64_t y0 = to_y - Scale(from.pivot_y_, to_height, from_height);
  if (!ClipArea(to, x0, y0, to_width, to_height, &clip)) return;
  if constexpr (kFilter == kSampleNearest) {
    BlitNearest<Combine>(to, to_width, to_height, from, from_width, from_height, clip, k_colour);
  } else {
    BlitBilinear<Combine>(to, to_width, to_height, from, from_width, from_height, clip, k_colour);
  }
}

// Indexed by the filter value, so nearest must stay first.
template <typename Combine>
constexpr BlitRoutine kRoutinePair[2] = {&Blit<Combine, kSampleNearest>, &Blit<Combine, kSampleBilinear>};

// Indexed by the blend mode value: a new mode needs its entry at the matching place and a wider
// range test in GetBlitRoutine.
constexpr const BlitRoutine* kRoutines[6] = {
    kRoutinePair<CopyCombine>, kRoutinePair<AlphaCombine>, kRoutinePair<TintCombine>,
    kRoutinePair<AddCombine>,  kRoutinePair<SolidCombine>, kRoutinePair<PremultipliedCombine>,
};

}  // namespace

// Both values are used as array indexes, so anything outside the known modes and filters yields
// null, which callers must test.
BlitRoutine GetBlitRoutine(BlendMode mode, SampleFilter filter) {
  if (mode < kBlendCopy || mode > kBlendPremultiplied) return nullptr;
  if (filter != kSampleNearest && filter != kSampleBilinear) return nullptr;
  return kRoutines[mode][filter];
}

}  // namespace velkor
