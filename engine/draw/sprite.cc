// Sprites: shared pixel storage, loading from TGA files and memory, pivots,
// and drawing one onto another through the blitter.
#include "engine/draw/sprite.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/draw/blit.h"
#include "engine/core/fatal.h"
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

// Row spans look at alpha a block of pixels at a time: large images are
// mostly blank, and a pixel-by-pixel scan of a blank 16383 x 16383 image took
// over a second.
constexpr int32_t kBlockPixels = 16;
constexpr uint64_t kAlphaOfTwoPixels = 0xFF000000FF000000ull;

bool BlockIsTransparent(const Rgba* pixels) {
  uint64_t alpha = 0;
  for (int32_t i = 0; i < kBlockPixels; i += 2) {
    uint64_t two;
    std::memcpy(&two, pixels + i, sizeof two);
    alpha |= two;
  }
  return (alpha & kAlphaOfTwoPixels) == 0;
}

// The start of the first block from the left that has a pixel with alpha, or
// where fewer than a block's pixels are left.
int32_t FirstOpaqueBlock(const Rgba* pixels, int32_t width) {
  int32_t column = 0;
  while (width - column >= kBlockPixels && BlockIsTransparent(pixels + column)) column += kBlockPixels;
  return column;
}

// One past the end of the last block from the right, not before `first`,
// that has a pixel with alpha; the pixel at `first` has alpha.
int32_t LastOpaqueBlockEnd(const Rgba* pixels, int32_t first, int32_t width) {
  int32_t end = width;
  while (end - first > kBlockPixels && BlockIsTransparent(pixels + end - kBlockPixels)) end -= kBlockPixels;
  return end;
}

// LoadTga, ending the program when the image's pixels cannot be had: the
// game cannot go on without knowing, and the file's name is what it can say.
std::shared_ptr<SpriteInstance> DecodeOrEnd(const uint8_t* data, uint64_t size, Point* pivot, const char* file_name) {
  try {
    return LoadTga(data, size, pivot);
  } catch (const std::bad_alloc&) {
    FatalError("Error in Sprite::Load, not enough memory to load the image: ", file_name);
  }
}

}  // namespace

void Sprite::Create(int32_t width, int32_t height) {
  try {
    storage_ = std::make_shared<SpriteInstance>(width, height);
  } catch (const std::bad_alloc&) {
    const std::string message = "Error in Sprite::Create, not enough memory for " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels.";
    FatalError(message.c_str());
  }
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
  storage_ = DecodeOrEnd(data.data(), data.size(), &pivot, file_name);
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
  storage_ = DecodeOrEnd(data, size, &pivot, file_name);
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

void Sprite::Draw(Sprite to_sprite, int32_t to_x, int32_t to_y, BlendMode mode, SampleFilter filter,
                  Rgba colour) const {
  if (!storage_ || !to_sprite.storage_) return;
  const BlitRoutine routine = GetBlitRoutine(mode, filter);
  if (!routine) return;
  routine(std::move(to_sprite), to_x, to_y, rect_width_, rect_height_, *this, rect_width_, rect_height_,
          colour);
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
  const int32_t width = std::max(storage.width_, 0);
  storage.row_spans_.resize(static_cast<size_t>(height));
  for (int32_t row = 0; row < height; ++row) {
    const Rgba* pixels = storage.pixels_.data() + static_cast<size_t>(row) * storage.width_;
    RowSpan span;
    int32_t column = FirstOpaqueBlock(pixels, width);
    while (column < width && pixels[column].a == 0) ++column;
    if (column < width) {
      int32_t last = LastOpaqueBlockEnd(pixels, column, width) - 1;
      while (pixels[last].a == 0) --last;
      span = {column, last + 1};
    }
    storage.row_spans_[static_cast<size_t>(row)] = span;
  }
}

}  // namespace velkor
