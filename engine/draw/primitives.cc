// Lines and filled ovals drawn straight into a sprite's pixels.
#include "engine/draw/primitives.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/draw/quarter_circle.h"

namespace velkor {
namespace {

// Coordinates are widened to 64 bits so that far-off points clip instead of
// overflowing; within the int32 range every quotient is the same.
inline void PutPixel(const Sprite& sprite, int64_t x, int64_t y, uint32_t word) {
  SpriteInstance& storage = *sprite.storage_;
  // Nothing is checked here: callers must have clipped x and y to the sprite's rectangle, or the
  // write lands on another row or outside the buffer.
  Rgba* pixel = storage.pixels_.data() + (sprite.offset_y_ + y) * storage.width_ + sprite.offset_x_ + x;
  *pixel = Rgba::FromWord(word);
}

// Channel `shift` of a colour word.
inline int64_t Channel(uint32_t word, int shift) { return (word >> shift) & 255; }

void FillRow(const Sprite& sprite, int64_t y, int64_t first, int64_t last, Rgba colour) {
  // Both ends are inclusive. A span clipped away on either side arrives with first > last and
  // draws nothing; y must already be clipped.
  if (first > last) return;
  SpriteInstance& storage = *sprite.storage_;
  Rgba* row = storage.pixels_.data() + (sprite.offset_y_ + y) * storage.width_ + sprite.offset_x_;
  std::fill(row + first, row + last + 1, colour);
}

}  // namespace

void DrawLine(Sprite to_sprite, Point a, Point b, Rgba colour_a, Rgba colour_b) {
  if (!to_sprite.storage_) return;
  const int64_t width = to_sprite.rect_width_;
  const int64_t height = to_sprite.rect_height_;
  // The longer axis is the major one, x on a tie, so d_minor is never larger than d_major and the
  // line has no gaps along the major axis.
  const bool x_major = std::llabs(int64_t{b.x} - a.x) >= std::llabs(int64_t{b.y} - a.y);
  // Major and minor coordinates of both ends.
  int64_t a_major = x_major ? a.x : a.y, a_minor = x_major ? a.y : a.x;
  int64_t b_major = x_major ? b.x : b.y, b_minor = x_major ? b.y : b.x;
  const int64_t size_major = x_major ? width : height;
  const int64_t size_minor = x_major ? height : width;
  uint32_t word_a = colour_a.Word();
  uint32_t word_b = colour_b.Word();
  // The loop below only counts upward, so the ends are swapped together with their colours.
  if (a_major > b_major) {
    std::swap(a_major, b_major);
    std::swap(a_minor, b_minor);
    std::swap(word_a, word_b);
  }
  auto put = [&](int64_t major, int64_t minor, uint32_t word) {
    if (x_major) {
      PutPixel(to_sprite, major, minor, word);
    } else {
      PutPixel(to_sprite, minor, major, word);
    }
  };

  const int64_t d_major = b_major - a_major;
  const int64_t d_minor = b_minor - a_minor;
  // The longer distance is 0, so both ends are the same pixel; leaving here also keeps d_major
  // from being a zero divisor below.
  if (d_major == 0) {
    if (a.x >= 0 && a.x < width && a.y >= 0 && a.y < height) PutPixel(to_sprite, a.x, a.y, colour_a.Word());
    return;
  }

  int64_t major0 = std::max<int64_t>(a_major, 0);
  int64_t major1 = std::min<int64_t>(b_major, size_major - 1);
  // Minor position where the line enters the rectangle: from (-10, 0) to (10, 5), major0 is 0 and
  // minor0 is 10 * 5 / 20 = 2.
  int64_t minor0 = a_minor + (major0 - a_major) * d_minor / d_major;
  int64_t minor1 = a_minor + (major1 - a_major) * d_minor / d_major;
  // The minor coordinate differs between the ends whenever it is clipped
  // below, so d_minor is never 0 in these divisions.
  if (minor0 < 0) {
    if (minor1 < 0) return;
    minor0 = 0;
    // Solves the line for minor 0: from (0, -5) to (20, 5) this gives 0 - 20 * -5 / 10 = 10. The
    // max keeps the result inside the rectangle.
    major0 = std::max<int64_t>(a_major - d_major * a_minor / d_minor, 0);
  } else if (minor0 >= size_minor) {
    if (minor1 >= size_minor) return;
    minor0 = size_minor - 1;
    major0 = std::max<int64_t>(a_major + (size_minor - 1 - a_minor) * d_major / d_minor, 0);
  }
  if (minor1 < 0) {
    minor1 = 0;
    major1 = std::min<int64_t>(a_major - d_major * a_minor / d_minor, size_major - 1);
  }
  if (minor1 >= size_minor) {
    minor1 = size_minor - 1;
    major1 = std::min<int64_t>(a_major + (size_minor - 1 - a_minor) * d_major / d_minor, size_major - 1);
  }
  if (major1 < major0) return;

  int64_t acc[4], step[4];
  uint32_t first_word = 0;
  for (int c = 0; c < 4; ++c) {
    const int64_t from = Channel(word_a, 8 * c);
    const int64_t to = Channel(word_b, 8 * c);
    // Colours are measured from the unclipped ends, so clipping does not shift the gradient: 0 to
    // 200 over -50..50 starts at 100 when major0 is 0.
    const int64_t c0 = from + (major0 - a_major) * (to - from) / d_major;
    const int64_t c1 = from + (major1 - a_major) * (to - from) / d_major;
    first_word |= static_cast<uint32_t>(c0) << (8 * c);
    acc[c] = c0 * 65536;
    step[c] = major1 > major0 ? (c1 - c0) * 65536 / (major1 - major0) : 0;
  }
  // A single remaining pixel must leave here, since n would be 0 in the division below.
  if (major1 == major0) {
    put(major0, minor0, first_word);
    return;
  }
  const int64_t n = major1 - major0;
  int64_t acc_minor = minor0 * 65536;
  // Division truncates toward zero, so the running sum never passes minor1 and every plotted pixel
  // stays inside the clipped range.
  const int64_t step_minor = (minor1 - minor0) * 65536 / n;
  for (int64_t k = 0; k <= n; ++k) {
    uint32_t word = 0;
    for (int c = 0; c < 4; ++c) {
      word |= static_cast<uint32_t>(acc[c] >> 16) << (8 * c);
      acc[c] += step[c];
    }
    put(major0 + k, acc_minor >> 16, word);
    acc_minor += step_minor;
  }
}

void DrawOval(Sprite to_sprite, Point centre, Point radii, Rgba colour) {
  if (!to_sprite.storage_ || radii.x < 0) return;
  const QuarterCircleTable& circle = QuarterCircle();
  const std::vector<int32_t>& table = circle.values;
  const int64_t last_index = circle.last_index;
  const int64_t half_index = circle.half_index;
  const int64_t width = to_sprite.rect_width_;
  const int64_t height = to_sprite.rect_height_;
  const int64_t cx = centre.x, cy = centre.y, rx = radii.x, ry = radii.y;

  // Half-width of the row d rows from the centre: the circle sampled at the
  // middle of that row, rounded to the nearest pixel.
  auto half_width = [&](int64_t d) {
    // d runs from 1 to ry, which keeps the index inside the table; half_index moves the sample
    // back half a row. With rx = ry = 10 and d = 10 the index is 19447 / 10 = 1944, the value
    // about 20527, and the half-width 3.
    return (int64_t{table[static_cast<size_t>((last_index * d - half_index) / ry)]} * rx + 32767) >> 16;
  };
  auto fill = [&](int64_t y, int64_t d) {
    const int64_t h = half_width(d);
    FillRow(to_sprite, y, std::max<int64_t>(cx - h, 0), std::min<int64_t>(cx + h + 1, width) - 1, colour);
  };

  // Rows above the centre. With ry 0 this loop and the one below are empty, so half_width never
  // divides by 0.
  for (int64_t y = std::max<int64_t>(cy + 1, 0); y < std::min<int64_t>(cy + 1 + ry, height); ++y) {
    fill(y, y - cy);
  }
  // The centre row takes the full rx directly, because d = 0 would give a negative numerator for
  // the table index.
  if (cy >= 0 && cy < height) {
    FillRow(to_sprite, cy, std::max<int64_t>(cx - rx, 0), std::min<int64_t>(cx + rx, width - 1), colour);
  }
  // Mirrors the upper half: equal distances from cy give equal widths.
  for (int64_t y = std::max<int64_t>(cy - ry, 0); y < std::min<int64_t>(cy, height); ++y) fill(y, cy - y);
}

void DrawCircle(Sprite to_sprite, Point centre, int32_t radius, Rgba colour) {
  DrawOval(std::move(to_sprite), centre, {radius, radius}, colour);
}

}  // namespace velkor
