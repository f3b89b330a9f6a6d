// GL buffer objects.
#include "engine/gl/gl_buffer.h"

#include "engine/gl/gl_calls.h"
#include "engine/gl/gl_state.h"

namespace velkor {

void GlBuffer::UnbindArrayBuffer() {
  if (g_gl_caches.bound_array_buffer == 0) return;
  g_gl_caches.bound_array_buffer = 0;
  GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

void GlBufferDeleter::operator()(GlBuffer* buffer) const {
  uint32_t& buffer_id_ = buffer->buffer_id_;
  // Deleting a bound buffer unbinds it in GL; the name may come back.
  if (buffer_id_ != 0 && g_gl_caches.bound_array_buffer == buffer_id_) g_gl_caches.bound_array_buffer = 0;
  GL_CHECK(glDeleteBuffers(1, &buffer_id_));
  delete buffer;
}

}  // namespace velkor
