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

// Forgets every cached binding and state (a new GL context, or tests).
void ResetGlCaches();

}  // namespace velkor
