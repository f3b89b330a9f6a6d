// Colours, shared pixel storage and the Sprite handle (a rectangle of a
// storage with a pivot). x grows to the right and y upward; row 0 is the
// bottom row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/draw/blend_mode.h"
#include "engine/draw/pixel_buffer.h"

namespace velkor {

// Bytes red, green, blue, alpha in memory: read as a little-endian word the
// colour is 0xAABBGGRR.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  static constexpr Rgba FromWord(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
            static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  }
  constexpr uint32_t Word() const {
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
  }
  friend constexpr bool operator==(Rgba, Rgba) = default;
};
static_assert(sizeof(Rgba) == 4);

enum SampleFilter : int32_t { kSampleNearest = 0, kSampleBilinear = 1 };

// A pixel position or an offset, x to the right and y upward.
struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

// First column with a non-zero alpha and one past the last; {0, 0} when none.
struct RowSpan {
  int32_t first = 0;
  int32_t end = 0;
};

class SpriteInstance {
 public:
  SpriteInstance() = default;
  SpriteInstance(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}

  int32_t width_ = 0;
  int32_t height_ = 0;
  PixelBuffer<Rgba> pixels_;       // row-major, stride width_, row 0 at the bottom
  std::vector<RowSpan> row_spans_;  // empty, or height_ entries
};

class Sprite {
 public:
  void Create(int32_t width, int32_t height);
  void Load(const char* file_name);
  void Load(const uint8_t* data, uint64_t size, const char* file_name);
  void Reference(const Sprite& from, int32_t x, int32_t y, int32_t width, int32_t height);
  void Clone(const Sprite& from);
  void ComputeRowSpans();

  // Draws this sprite unscaled so that its pivot lands on (to_x, to_y).
  void Draw(Sprite to_sprite, int32_t to_x, int32_t to_y, BlendMode mode, SampleFilter filter,
            Rgba colour) const;

  int32_t Width() const { return rect_width_; }
  int32_t Height() const { return rect_height_; }
  int32_t PivotX() const { return pivot_x_; }
  int32_t PivotY() const { return pivot_y_; }
  void SetPivot(int32_t x, int32_t y) {
    pivot_x_ = x;
    pivot_y_ = y;
  }
  bool HasStorage() const { return storage_ != nullptr; }
  // The rectangle's lower-left pixel and the storage's row stride in pixels.
  Rgba* Pixels() const {
    return storage_ ? storage_->pixels_.data() + static_cast<size_t>(offset_y_) * storage_->width_ + offset_x_
                    : nullptr;
  }
  int32_t Stride() const { return storage_ ? storage_->width_ : 0; }

  std::shared_ptr<SpriteInstance> storage_;
  int32_t offset_x_ = 0;
  int32_t offset_y_ = 0;
  int32_t rect_width_ = 0;
  int32_t rect_height_ = 0;
  int32_t pivot_x_ = 0;
  int32_t pivot_y_ = 0;
};

}  // namespace velkor
