// GL framebuffer objects with one colour attachment.
#include "engine/gl/gl_framebuffer.h"

#include "engine/gl/gl_calls.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/gl_texture2d.h"
#include "engine/core/log.h"

namespace velkor {

namespace {

// Manages framebuffer objects that render into one texture, and avoids repeat binds by comparing
// ids with g_gl_caches.bound_framebuffer. Create makes an id, binds it, attaches the texture and
// has LogIncomplete report a bad status; an incomplete framebuffer is logged but stays bound.
// Binding and deleting both update the cache, since a stale id would make Bind skip a needed call.
void LogIncomplete(GLenum status, const char* prefix) {
  switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
      return;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
      *LogStream() << prefix << ": GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
      return;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      *LogStream() << prefix << ": GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
      return;
    case GL_FRAMEBUFFER_UNSUPPORTED:
      *LogStream() << prefix << ": GL_FRAMEBUFFER_UNSUPPORTED";
      return;
    default:
      *LogStream() << prefix << "! Error code: " << status;
      return;
  }
}

// A deleted bound framebuffer leaves the default one bound in GL, and its
// name may be handed out again: the cache must not keep it.
void DeleteFramebuffer(uint32_t& framebuffer_id_) {
  if (framebuffer_id_ != 0 && g_gl_caches.bound_framebuffer == framebuffer_id_) {
    g_gl_caches.bound_framebuffer = 0;
  }
  GL_CHECK(glDeleteFramebuffers(1, &framebuffer_id_));
}

}  // namespace

// Runs for id 0 too, which GL ignores, so the function table must be loaded before even an unused
// object dies.
GlFramebuffer::~GlFramebuffer() { DeleteFramebuffer(framebuffer_id_); }

void GlFramebuffer::Create(const GlTexture2D& texture) {
  if (framebuffer_id_ != 0) DeleteFramebuffer(framebuffer_id_);
  GL_CHECK(glGenFramebuffers(1, &framebuffer_id_));
  // The attachment and status calls act on whichever framebuffer is bound, so this comes first;
  // the new one stays bound on return.
  Bind();
  GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.texture_id(), 0));
  // The status is asked twice, once checked and once logged: kept as it is,
  // because GL traces and the tools that read them match on the call sequence.
  GL_CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER));
  LogIncomplete(glCheckFramebufferStatus(GL_FRAMEBUFFER), "Bind() error: framebuffer is incomplete");
}

void GlFramebuffer::Bind() {
  if (framebuffer_id_ == g_gl_caches.bound_framebuffer) return;
  g_gl_caches.bound_framebuffer = framebuffer_id_;
  GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_id_));
}

void GlFramebuffer::BindDefault() {
  if (g_gl_caches.bound_framebuffer == 0) return;
  g_gl_caches.bound_framebuffer = 0;
  GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
  LogIncomplete(glCheckFramebufferStatus(GL_FRAMEBUFFER), "Framebuffer is incomplete");
}

}  // namespace velkor
