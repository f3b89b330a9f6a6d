/*
 * Tracks which texture each unit has bound and keeps the pixels of one past upload, so that a
 * repeat of it can be left out. The mirrored calls keep the bindings current or forget the
 * remembered texture when its contents may have changed. ShouldUpload then looks up the
 * destination through BoundTexture and answers false only if texture, level, rectangle and bytes
 * all match. The mirrored calls have to arrive in the order GL gets them, or the comparison is
 * made for the wrong texture.
 */
#include "engine/hosts/web/texture_upload_filter.h"

#include <algorithm>
#include <cstring>

#include "engine/hosts/web/same_bytes.h"

namespace velkor {

void TextureUploadFilter::ActiveTexture(GLenum unit) {
  // GL refuses a unit it does not have and keeps the old one; past our table
  // we no longer know what is bound, so nothing is left out until we do.
  if (unit < GL_TEXTURE0) return;
  const size_t index = unit - GL_TEXTURE0;
  unit_known_ = index < kUnits;
  if (unit_known_) active_unit_ = index;
}

void TextureUploadFilter::BindTexture(GLenum target, GLuint texture) {
  if (target == GL_TEXTURE_2D && unit_known_) bound_[active_unit_] = texture;
}

void TextureUploadFilter::TexImage2D(GLenum target) {
  if (target == GL_TEXTURE_2D && BoundTexture() == remembered_texture_) Forget();
}

void TextureUploadFilter::PixelStorei(GLenum name) {
  if (name != GL_UNPACK_ALIGNMENT && name != GL_PACK_ALIGNMENT) Forget();
}

void TextureUploadFilter::DeleteTextures(GLsizei count, const GLuint* textures) {
  if (count <= 0 || textures == nullptr) return;
  for (GLsizei i = 0; i < count; ++i) {
    const GLuint texture = textures[i];
    if (texture == kNoTexture) continue;
    // GL may hand a deleted name out again, and the new texture must not match the old one's
    // pixels.
    if (texture == remembered_texture_) Forget();
    std::erase(attached_, texture);
    // GL unbinds a deleted texture from every unit.
    for (GLuint& bound : bound_) {
      if (bound == texture) bound = kNoTexture;
    }
  }
}

void TextureUploadFilter::FramebufferTexture2D(GLuint texture) {
  if (texture == kNoTexture) return;
  if (texture == remembered_texture_) Forget();
  if (std::find(attached_.begin(), attached_.end(), texture) == attached_.end()) attached_.push_back(texture);
}

GLuint TextureUploadFilter::BoundTexture() const { return unit_known_ ? bound_[active_unit_] : kNoTexture; }

bool TextureUploadFilter::ShouldUpload(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                       GLenum format, GLenum type, const void* pixels) {
  const GLuint texture = BoundTexture();
  if (target != GL_TEXTURE_2D || format != GL_RGBA || type != GL_UNSIGNED_BYTE || pixels == nullptr || width <= 0 ||
      height <= 0 || texture == kNoTexture ||
      std::find(attached_.begin(), attached_.end(), texture) != attached_.end()) {
    // Whatever this does to a remembered texture, it is no longer known.
    if (texture == remembered_texture_) Forget();
    return true;
  }
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
  const bool same_place = texture == remembered_texture_ && level == level_ && x == x_ && y == y_ &&
                          width == width_ && height == height_;
  if (same_place) {
    // Equal width and height mean pixels_ holds exactly size bytes, so the comparison stays within
    // both ranges.
    const size_t differs_at = FirstDifference(bytes, pixels_.data(), size);
    if (differs_at == size) return false;
    // Bytes before the difference already match. For a 4 x 1 upload (16 bytes) first differing at
    // byte 9, differs_at is 8 and only the last 8 bytes are copied.
    std::memcpy(pixels_.data() + differs_at, bytes + differs_at, size - differs_at);
    return true;
  }
  // Only one rectangle is remembered, so uploads alternating between two places all go through.
  remembered_texture_ = texture;
  level_ = level;
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  pixels_.assign(bytes, bytes + size);
  return true;
}

}  // namespace velkor
