// A framebuffer object with one colour attachment.
#pragma once

#include <cstdint>

namespace velkor {

class GlTexture2D;

class GlFramebuffer {
 public:
  GlFramebuffer() = default;
  GlFramebuffer(const GlFramebuffer&) = delete;
  GlFramebuffer& operator=(const GlFramebuffer&) = delete;
  ~GlFramebuffer();

  void Create(const GlTexture2D& texture);
  void Bind();
  static void BindDefault();

  uint32_t framebuffer_id_ = 0;
};

}  // namespace velkor
