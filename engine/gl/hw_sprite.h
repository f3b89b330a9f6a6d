// The GPU counterpart of a SpriteInstance: a texture and a framebuffer that
// renders into it. The framebuffer is destroyed before the texture.
#pragma once

#include <cstdint>

#include "engine/gl/gl_framebuffer.h"
#include "engine/gl/gl_texture2d.h"

namespace velkor {

class HwSpriteInstance {
 public:
  HwSpriteInstance(int32_t width, int32_t height);

  GlTexture2D texture_;          // declared first, destroyed last
  GlFramebuffer framebuffer_;
};

}  // namespace velkor
