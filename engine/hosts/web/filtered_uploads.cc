// The GL table's texture calls on the web host go through a
// TextureUploadFilter, so an upload of the pixels the texture already holds
// costs a comparison here instead of two copies across the browser's
// processes. Engine thread only, like every GL call.
#include <emscripten/html5_webgl.h>

#include <cstring>

#include "engine/hosts/web/texture_upload_filter.h"
#include "engine/hosts/web/web_host.h"

namespace velkor {

namespace {

// The one record shared by the wrappers below: each reports its call here before passing it on to
// WebGL, and only TexSubImage2D lets the answer stop the call.
TextureUploadFilter g_filter;

// WebGL's own entry points, looked up once by name.
struct WebGlCalls {
  void(VELKOR_GL_APIENTRY* active_texture)(GLenum);
  void(VELKOR_GL_APIENTRY* bind_texture)(GLenum, GLuint);
  void(VELKOR_GL_APIENTRY* delete_textures)(GLsizei, const GLuint*);
  void(VELKOR_GL_APIENTRY* pixel_storei)(GLenum, GLint);
  void(VELKOR_GL_APIENTRY* tex_image_2d)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                         const void*);
  void(VELKOR_GL_APIENTRY* tex_sub_image_2d)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                             const void*);
  void(VELKOR_GL_APIENTRY* framebuffer_texture_2d)(GLenum, GLenum, GLenum, GLuint, GLint);
};

// Pointer is deduced from the slot, so one cast serves every signature in WebGlCalls.
template <class Pointer>
void Look(Pointer& slot, const char* name) {
  slot = reinterpret_cast<Pointer>(emscripten_webgl_get_proc_address(name));
}

const WebGlCalls& Calls() {
  // A function-local static: the lookups run when the first wrapper is called, and later calls
  // reuse the same table.
  static const WebGlCalls calls = [] {
    WebGlCalls c{};
    Look(c.active_texture, "glActiveTexture");
    Look(c.bind_texture, "glBindTexture");
    Look(c.delete_textures, "glDeleteTextures");
    Look(c.pixel_storei, "glPixelStorei");
    Look(c.tex_image_2d, "glTexImage2D");
    Look(c.tex_sub_image_2d, "glTexSubImage2D");
    Look(c.framebuffer_texture_2d, "glFramebufferTexture2D");
    return c;
  }();
  return calls;
}

void VELKOR_GL_APIENTRY ActiveTexture(GLenum unit) {
  // Upload calls name a target, not a texture. Which texture they reach depends on the active unit
  // and its binding, so the filter is told of both here and in BindTexture.
  g_filter.ActiveTexture(unit);
  Calls().active_texture(unit);
}

void VELKOR_GL_APIENTRY BindTexture(GLenum target, GLuint texture) {
  g_filter.BindTexture(target, texture);
  Calls().bind_texture(target, texture);
}

void VELKOR_GL_APIENTRY DeleteTextures(GLsizei count, const GLuint* textures) {
  // GL may hand a deleted name out again for a new texture, so the filter has to hear which names
  // are gone.
  g_filter.DeleteTextures(count, textures);
  Calls().delete_textures(count, textures);
}

void VELKOR_GL_APIENTRY PixelStorei(GLenum name, GLint value) {
  // Only the parameter's name is reported; the filter does not learn the new value.
  g_filter.PixelStorei(name);
  Calls().pixel_storei(name, value);
}

void VELKOR_GL_APIENTRY TexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width,
                                   GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) {
  // The filter gets the target alone, without size or pixels, and the call always goes through.
  g_filter.TexImage2D(target);
  Calls().tex_image_2d(target, level, internal_format, width, height, border, format, type, pixels);
}

void VELKOR_GL_APIENTRY TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                      GLenum format, GLenum type, const void* pixels) {
  // On false the call ends here and WebGL never sees it, so the texture keeps its present
  // contents.
  if (!g_filter.ShouldUpload(target, level, x, y, width, height, format, type, pixels)) return;
  Calls().tex_sub_image_2d(target, level, x, y, width, height, format, type, pixels);
}

void VELKOR_GL_APIENTRY FramebufferTexture2D(GLenum target, GLenum attachment, GLenum texture_target,
                                             GLuint texture, GLint level) {
  // Drawing into an attached texture changes its pixels with no upload call to show it, so the
  // filter is told which texture is attached.
  g_filter.FramebufferTexture2D(texture);
  Calls().framebuffer_texture_2d(target, attachment, texture_target, texture, level);
}

}  // namespace

// Gives the wrapper for an exact name and null for any other: "glTexSubImage2D" finds one,
// "glDrawArrays" does not.
void* FilteredTextureCall(const char* name) {
  struct Entry {
    const char* name;
    void* function;
  };
  // A further filtered call needs an entry here, a wrapper, a slot in WebGlCalls and its Look line
  // in Calls.
  static const Entry entries[] = {
      {"glActiveTexture", reinterpret_cast<void*>(&ActiveTexture)},
      {"glBindTexture", reinterpret_cast<void*>(&BindTexture)},
      {"glDeleteTextures", reinterpret_cast<void*>(&DeleteTextures)},
      {"glPixelStorei", reinterpret_cast<void*>(&PixelStorei)},
      {"glTexImage2D", reinterpret_cast<void*>(&TexImage2D)},
      {"glTexSubImage2D", reinterpret_cast<void*>(&TexSubImage2D)},
      {"glFramebufferTexture2D", reinterpret_cast<void*>(&FramebufferTexture2D)},
  };
  for (const Entry& entry : entries) {
    if (std::strcmp(entry.name, name) == 0) return entry.function;
  }
  return nullptr;
}

}  // namespace velkor
