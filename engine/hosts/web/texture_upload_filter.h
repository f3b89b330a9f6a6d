// Leaves out texture uploads that would change nothing. The game uploads its
// whole backbuffer every frame, and during play the picture stays black; in a
// browser each upload is copied twice across processes (8 MB at 1920 x 1080),
// so an upload of the pixels a texture already holds is worth a comparison.
// Plain bookkeeping, no Emscripten header: the unit tests compile it natively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/gl/gl_functions.h"

namespace velkor {

class TextureUploadFilter {
 public:
  // Mirror these GL calls (made on the same context) so the filter knows
  // which texture an upload goes to and when its contents changed otherwise.
  void ActiveTexture(GLenum unit);
  void BindTexture(GLenum target, GLuint texture);
  void TexImage2D(GLenum target);  // the bound texture's storage is replaced
  // Unpack settings other than the alignment (which 4-byte pixels never
  // meet) change what the same bytes become.
  void PixelStorei(GLenum name);
  void DeleteTextures(GLsizei count, const GLuint* textures);
  // A texture attached to a framebuffer can be drawn into: never left out.
  void FramebufferTexture2D(GLuint texture);

  // False when the texture bound now already holds exactly these pixels in
  // this rectangle, from the last upload the filter let through; otherwise
  // true, and the filter remembers the pixels. Only RGBA bytes are
  // remembered, the form the engine uploads; any other upload goes through.
  bool ShouldUpload(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                    GLenum type, const void* pixels);

 private:
  static constexpr GLuint kNoTexture = 0;
  static constexpr size_t kUnits = 32;  // WebGL 2 gives at least 32

  GLuint BoundTexture() const;
  void Forget() { remembered_texture_ = kNoTexture; }

  size_t active_unit_ = 0;
  bool unit_known_ = true;
  std::array<GLuint, kUnits> bound_{};
  std::vector<GLuint> attached_;  // textures that are framebuffer attachments

  // The last upload let through, and the pixels it sent.
  GLuint remembered_texture_ = kNoTexture;
  GLint level_ = 0, x_ = 0, y_ = 0;
  GLsizei width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace velkor
