// The cached GL state: viewport, blend mode, bound objects.
#include "engine/gl/gl_state.h"

#include "engine/draw/blend_mode.h"
#include "engine/gl/gl_calls.h"

namespace velkor {

GlCaches g_gl_caches;

void ResetGlCaches() { g_gl_caches = GlCaches{}; }

void GlState::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t* cached = g_gl_caches.viewport;
  if (cached[0] == x && cached[1] == y && cached[2] == w && cached[3] == h) return;
  cached[0] = x;
  cached[1] = y;
  cached[2] = w;
  cached[3] = h;
  GL_CHECK(glViewport(x, y, w, h));
}

void GlState::SetBlendMode(int32_t mode) {
  // Compares mode numbers, not GL state: 1, 2 and 4 re-issue the same calls.
  if (mode == g_gl_caches.blend_mode) return;
  g_gl_caches.blend_mode = mode;
  switch (mode) {
    case kBlendAlpha:
    case kBlendTint:
    case kBlendSolid:
      GL_CHECK(glEnable(GL_BLEND));
      GL_CHECK(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
      break;
    case kBlendAdd:
      GL_CHECK(glEnable(GL_BLEND));
      GL_CHECK(glBlendFunc(GL_ONE, GL_ONE));
      break;
    case kBlendPremultiplied:
      GL_CHECK(glEnable(GL_BLEND));
      GL_CHECK(glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
      break;
    default:  // kBlendCopy and anything unknown
      GL_CHECK(glDisable(GL_BLEND));
      break;
  }
}

}  // namespace velkor
