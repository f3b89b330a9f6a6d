// Sprites: shared pixel storage, loading from TGA files and memory, pivots.
#include "engine/draw/sprite.h"

#include <algorithm>
#include <cstring>

#include "engine/draw/blit.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/draw/tga.h"

namespace velkor {
namespace {

// The text every Sprite::Load message about a named file starts with.
LogStreamPtr LoadError(const char* file_name) {
  LogStreamPtr stream = LogStream();
  *stream << "Error in Sprite::Load, file: \"" << file_name << "\"";
  return stream;
}

// Checks the name shared by both Load forms: it must have a first '.' and
// the text from there on must be exactly ".tga". Logs and returns false
// otherwise.
bool CheckExtension(const char* file_name) {
  const char* dot = std::strchr(file_name, '.');
  if (!dot) {
    *LoadError(file_name) << " has no extension. Not loading sprite.";
    return false;
  }
  if (std::strcmp(dot, ".tga") != 0) {
    *LoadError(file_name) << " could not be loaded, unknown file extension: \"" << dot
                          << "\". Not loading sprite.";
    return false;
  }
  return true;
}

constexpr const char* kNullNameMessage = "Error in Sprite::Load, file_name is nullptr. Not loading sprite.";

}  // namespace

void Sprite::Create(int32_t width, int32_t height) {
  storage_ = std::make_shared<SpriteInstance>(width, height);
  offset_x_ = 0;
  offset_y_ = 0;
  rect_width_ = width;
  rect_height_ = height;
  pivot_x_ = 0;
  pivot_y_ = 0;
}

void Sprite::Load(const char* file_name) {
  if (!file_name) {
    Log(kNullNameMessage);
    return;
  }
  if (!CheckExtension(file_name)) return;
  const std::vector<uint8_t> data = ReadFile(file_name, true);
  if (data.empty()) {
    *LoadError(file_name) << " could not be loaded (data is empty). Not loading sprite.";
    return;
  }
  Point pivot;
  storage_ = LoadTga(data.data(), data.size(), &pivot);
  pivot_x_ = pivot.x;
  pivot_y_ = pivot.y;
  offset_x_ = 0;
  offset_y_ = 0;
  rect_width_ = storage_ ? storage_->width_ : 0;
  rect_height_ = storage_ ? storage_->height_ : 0;
  if (storage_) ComputeRowSpans();
}

void Sprite::Load(const uint8_t* data, uint64_t size, const char* file_name) {
  if (!file_name) {
    Log(kNullNameMessage);
    return;
  }
  if (!data) {
    *LoadError(file_name) << " could not be loaded, data=nullptr. Not loading sprite.";
    return;
  }
  if (!CheckExtension(file_name)) return;
  if (size == 0) {
    *LoadError(file_name) << " could not be loaded (size=0). Not loading sprite.";
    return;
  }
  Point pivot;
  storage_ = LoadTga(data, size, &pivot);
  // A rejected image leaves no pivot behind, even when its header had passed
  // and LoadTga had already read the origin from it.
  pivot_x_ = storage_ ? pivot.x : 0;
  pivot_y_ = storage_ ? pivot.y : 0;
  if (!storage_) {
    *LoadError(file_name) << " could not be loaded with LoadTga. Not loading sprite.";
    return;
  }
  offset_x_ = 0;
  offset_y_ = 0;
  rect_width_ = storage_->width_;
  rect_height_ = storage_->height_;
  ComputeRowSpans();
}

void Sprite::Reference(const Sprite& from, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Clamped into from's rectangle; a from of size 0 (or a negative size)
  // gives an empty rectangle at from's offset rather than one outside it.
  const int32_t cx = std::max(0, std::min(std::max(x, 0), from.rect_width_ - 1));
  const int32_t cy = std::max(0, std::min(std::max(y, 0), from.rect_height_ - 1));
  const int32_t new_width = std::max(0, std::min(width, from.rect_width_ - cx));
  const int32_t new_height = std::max(0, std::min(height, from.rect_height_ - cy));
  const int32_t new_x = from.offset_x_ + cx;
  const int32_t new_y = from.offset_y_ + cy;
  storage_ = from.storage_;  // from may be this sprite: its numbers are read above
  offset_x_ = new_x;
  offset_y_ = new_y;
  rect_width_ = new_width;
  rect_height_ = new_height;
  pivot_x_ = 0;
  pivot_y_ = 0;
}

void Sprite::Clone(const Sprite& from) {
  if (!from.storage_) {
    *this = Sprite();
    return;
  }
  const Sprite source = from;  // from may be this sprite
  Create(source.rect_width_, source.rect_height_);
  GetBlitRoutine(kBlendCopy, kSampleNearest)(*this, source.pivot_x_, source.pivot_y_, source.rect_width_,
                                             source.rect_height_, source, source.rect_width_,
                                             source.rect_height_, Rgba::FromWord(0xFFFFFFFF));
  pivot_x_ = source.pivot_x_;
  pivot_y_ = source.pivot_y_;
  ComputeRowSpans();
}

void Sprite::ComputeRowSpans() {
  if (!storage_) return;
  SpriteInstance& storage = *storage_;
  const int32_t height = std::max(storage.height_, 0);
  storage.row_spans_.resize(static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    const Rgba* pixels = storage.pixels_.data() + static_cast<size_t>(row) * storage.width_;
    RowSpan span;
    int32_t column = 0;
    while (column < storage.width_ && pixels[column].a == 0) ++column;
    if (column < storage.width_) {
      int32_t last = storage.width_ - 1;
      while (pixels[last].a == 0) --last;
      span = {column, last + 1};
    }
    storage.row_spans_[static_cast<size_t>(row)] = span;
  }
}

}  // namespace velkor
