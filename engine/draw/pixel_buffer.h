// The pixels of one storage: a fixed-size block that starts all zero. It is
// taken from the allocator already zeroed and never written on creation, so
// a large blank image costs only the pages that are later written.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace velkor {

template <typename Pixel>
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // Throws std::bad_alloc when the block cannot be had.
  explicit PixelBuffer(size_t count) : count_(count) {
    if (count == 0) return;
    pixels_.reset(static_cast<Pixel*>(std::calloc(count, sizeof(Pixel))));
    if (!pixels_) throw std::bad_alloc();
  }

  Pixel* data() { return pixels_.get(); }
  const Pixel* data() const { return pixels_.get(); }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Pixel& operator[](size_t i) { return pixels_[i]; }
  const Pixel& operator[](size_t i) const { return pixels_[i]; }
  Pixel* begin() { return data(); }
  Pixel* end() { return data() + count_; }
  const Pixel* begin() const { return data(); }
  const Pixel* end() const { return data() + count_; }

 private:
  struct Free {
    void operator()(Pixel* pixels) const { std::free(pixels); }
  };
  std::unique_ptr<Pixel[], Free> pixels_;
  size_t count_ = 0;
};

}  // namespace velkor
