// A 2D RGBA texture, 8 bits per channel, nearest filtering, rows packed with
// alignment 1.
#pragma once

#include <cstdint>

namespace velkor {

class GlTexture2D {
 public:
  GlTexture2D() = default;
  GlTexture2D(const GlTexture2D&) = delete;
  GlTexture2D& operator=(const GlTexture2D&) = delete;
  ~GlTexture2D();

  void Create(int32_t width, int32_t height);
  void Update(const void* data);
  void Bind(uint32_t slot);
  void SetNearestFilter();
  uint32_t texture_id() const { return texture_id_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t texture_id_ = 0;
  uint32_t smooth_ = 0;
};

}  // namespace velkor
