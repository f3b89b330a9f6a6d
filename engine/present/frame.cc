// Presenting a frame through GL.
#include "engine/present/frame.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/fatal.h"
#include "engine/core/input.h"
#include "engine/gl/gl_calls.h"
#include "engine/gl/gl_framebuffer.h"
#include "engine/gl/gl_state.h"
#include "engine/host.h"
#include "engine/present/screen.h"

namespace velkor {

namespace {

constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;

// Copies without growing the buffer, so it must already hold count floats: the quad's 12 position
// floats need 48 bytes.
void PutFloats(std::vector<uint8_t>& buffer, const float* values, size_t count) {
  std::memcpy(buffer.data(), values, count * sizeof(float));
}

}  // namespace

void ShowFrame() {
  Draw2d();
  UpdateInputFrame();
}

// Uploads the backbuffer, then draws one quad twice with different textures, the backbuffer and
// the layer over it, and ends in Swap, so a caller does not swap again.
void Draw2d() {
  Engine* engine = CurrentEngine();
  Screen* screen = CurrentScreen();
  screen->backbuffer_texture_.Update(screen->backbuffer_.Pixels());
  // RecreateSurfaces and ClearScreen leave the layer's framebuffer bound; without this the quad
  // would be drawn into the layer instead of the window.
  GlFramebuffer::BindDefault();
  GlState::SetViewport(0, 0, engine->window_width_, engine->window_height_);
  GL_CHECK(glClearColor(0.f, 0.f, 0.f, 0.f));
  GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));

  // Sized once for the quad; nothing is allocated after the first frame.
  std::vector<uint8_t>& visible_verts_ = screen->visible_verts_;
  std::vector<uint8_t>& tex_coords_ = screen->tex_coords_;
  std::vector<uint8_t>& visible_indices_ = screen->visible_indices_;
  visible_verts_.resize(kQuadVertices * 3 * sizeof(float));
  tex_coords_.resize(kQuadVertices * 2 * sizeof(float));
  visible_indices_.resize(kQuadIndices * sizeof(uint32_t));
  screen->vertex_count_ = 0;
  screen->tex_coord_count_ = 0;
  screen->indices_ = 0;

  // Letterbox: the backbuffer keeps its aspect, black bars fill the rest.
  const float a = static_cast<float>(engine->window_width_) / static_cast<float>(engine->window_height_);
  const float b = static_cast<float>(screen->backbuffer_.Width()) / static_cast<float>(screen->backbuffer_.Height());
  // Only the axis with room to spare shrinks. An 800x600 backbuffer in a 1920x1080 window has b /
  // a = 0.75, so the picture is 1440 pixels wide with bars of 240 on each side. In a 600x800
  // window sy is 0.5625, so it is 450 pixels high.
  const float sx = a >= b ? b / a : 1.f;
  const float sy = a >= b ? 1.f : a / b;
  const float positions[kQuadVertices * 3] = {-sx, -sy, 0.f, sx, -sy, 0.f, sx, sy, 0.f, -sx, sy, 0.f};
  const float coords[kQuadVertices * 2] = {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f};
  // Two counter-clockwise triangles that share the diagonal from corner 0 to corner 2.
  const uint32_t quad_indices[kQuadIndices] = {0, 1, 2, 2, 3, 0};
  PutFloats(visible_verts_, positions, kQuadVertices * 3);
  PutFloats(tex_coords_, coords, kQuadVertices * 2);
  std::memcpy(visible_indices_.data(), quad_indices, sizeof(quad_indices));
  screen->vertex_count_ = kQuadVertices;
  screen->tex_coord_count_ = kQuadVertices;
  screen->indices_ = kQuadIndices;
  const int32_t indices_ = screen->indices_;

  // With an array buffer bound, GL would read the pointers below as offsets into it. They are
  // client memory, so the vectors must not be resized before both draws are done.
  GlBuffer::UnbindArrayBuffer();
  GL_CHECK(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, visible_verts_.data()));
  GL_CHECK(glEnableVertexAttribArray(0));
  GL_CHECK(glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex_coords_.data()));
  GL_CHECK(glEnableVertexAttribArray(1));

  GlProgram& program = *screen->presentation_program_;
  program.Use();
  program.SetUniform("s_texture", 0);
  program.CheckActiveUniforms(1);

  GlState::SetBlendMode(kBlendCopy);
  screen->backbuffer_texture_.Bind(0);
  GL_CHECK(glDrawElements(GL_TRIANGLES, indices_, GL_UNSIGNED_INT, visible_indices_.data()));

  // The layer goes second, blended over the opaque copy; where it is still cleared to zero the
  // backbuffer shows through unchanged.
  GlState::SetBlendMode(kBlendPremultiplied);
  screen->render_target_.storage_->texture_.Bind(0);
  GL_CHECK(glDrawElements(GL_TRIANGLES, indices_, GL_UNSIGNED_INT, visible_indices_.data()));

  Swap();
}

void Swap() {
  if (!HostSwapBuffers()) FatalErrorWithSystemMessage("SwapBuffers error in Swap.");
  // Polled after presenting: a new window size shows from the next frame on.
  int32_t width = 0;
  int32_t height = 0;
  // Only the window's size changes here. The backbuffer and the layer keep theirs until
  // ResizeScreen, and the next Draw2d fits them in with new bars.
  if (HostPollWindowSize(&width, &height)) {
    Engine* engine = CurrentEngine();
    engine->window_width_ = width;
    engine->window_height_ = height;
  }
}

}  // namespace velkor
