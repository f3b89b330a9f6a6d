// Process-wide cached GL state: an unchanged viewport or blend mode makes no
// GL call.
#pragma once

#include <cstdint>

namespace velkor {

class GlState {
 public:
  static void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  static void SetBlendMode(int32_t mode);
};

// What the engine last asked of GL. Plain variables: one GL context, used by
// one thread. All zero matches GL's own initial state.
struct GlCaches {
  uint32_t bound_framebuffer = 0;
  uint32_t current_program = 0;
  uint32_t bound_texture = 0;  // GL_TEXTURE_2D, one value for all units
  uint32_t active_texture_unit = 0;
  uint32_t bound_array_buffer = 0;
  int32_t viewport[4] = {};
  int32_t blend_mode = 0;
};
extern GlCaches g_gl_caches;

// Forgets every cached binding and state (a new GL context, or tests).
void ResetGlCaches();

}  // namespace velkor
