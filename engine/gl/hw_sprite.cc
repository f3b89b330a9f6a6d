// GPU sprites: a texture and the framebuffer that draws into it.
#include "engine/gl/hw_sprite.h"

namespace velkor {

HwSpriteInstance::HwSpriteInstance(int32_t width, int32_t height) {
  texture_.Create(width, height);
  framebuffer_.Create(texture_);
}

}  // namespace velkor
