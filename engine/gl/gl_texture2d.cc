// 2D RGBA textures.
#include "engine/gl/gl_texture2d.h"

#include "engine/core/fatal.h"
#include "engine/gl/gl_calls.h"
#include "engine/gl/gl_state.h"

namespace velkor {

namespace {

// GL may hand a deleted name out again at once; a cache still holding it
// would then skip binding the new texture.
void DeleteTexture(uint32_t& texture_id_) {
  if (texture_id_ != 0 && g_gl_caches.bound_texture == texture_id_) g_gl_caches.bound_texture = 0;
  GL_CHECK(glDeleteTextures(1, &texture_id_));
}

}  // namespace

GlTexture2D::~GlTexture2D() { DeleteTexture(texture_id_); }

void GlTexture2D::Create(int32_t w, int32_t h) {
  width_ = w;
  height_ = h;
  // On the first Create the name is still 0, which glDeleteTextures ignores.
  DeleteTexture(texture_id_);
  GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
  GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
  GL_CHECK(glGenTextures(1, &texture_id_));
  // A generated name becomes a texture object only when first bound, so the glIsTexture check has
  // to follow this call.
  Bind(0);
  if (!glIsTexture(texture_id_)) FatalError("no texture");
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
  // Forces SetNearestFilter past its early return. On a second Create smooth_ is already 0, and
  // the new texture would keep GL's default minifying filter, which expects mipmaps that are not
  // made here.
  smooth_ = 1;
  SetNearestFilter();
  // Null data reserves storage but leaves the pixels undefined until Update or drawing fills them.
  GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
}

void GlTexture2D::Update(const void* data) {
  Bind(0);
  // Reads width_ * height_ * 4 bytes from data: 24 for a 3 x 2 texture.
  GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, data));
}

void GlTexture2D::Bind(uint32_t slot) {
  if (texture_id_ == g_gl_caches.bound_texture) return;
  if (g_gl_caches.active_texture_unit != slot) {
    // glBindTexture acts on the active unit, so the unit is switched before binding.
    g_gl_caches.active_texture_unit = slot;
    GL_CHECK(glActiveTexture(GL_TEXTURE0 + slot));
  }
  g_gl_caches.bound_texture = texture_id_;
  GL_CHECK(glBindTexture(GL_TEXTURE_2D, texture_id_));
}

void GlTexture2D::SetNearestFilter() {
  if (!smooth_) return;
  smooth_ = 0;
  Bind(0);
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
  GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
}

}  // namespace velkor
