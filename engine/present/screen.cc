// The screen object: its surfaces at a size, the GL programs, clearing.
#include "engine/present/screen.h"

#include <cstring>

#include "engine/core/input.h"
#include "engine/gl/gl_calls.h"
#include "engine/host.h"

namespace velkor {

namespace {

Screen* g_screen = nullptr;

// Draw2d's positions are clip coordinates already, so they pass through unchanged and the
// letterbox scale lives in the vertices alone.
const char kPresentationVertexShader[] =
    "\n"
    "#ifdef GL_ES\n"
    "#endif\n"
    "attribute vec3 vPosition;\n"
    "attribute vec2 vTex;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  gl_Position = vec4(vPosition, 1.0);\n"
    "  v_texCoord = vTex;\n"
    "}\n";

const char kPresentationFragmentShader[] =
    "\n"
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D s_texture;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(s_texture, v_texCoord);\n"
    "}\n";

// Scales by pivot_scale.zw, moves by pivot_scale.xy, then maps 0..to_sprite_size to -1..1. With a
// target of 800x600, vertex (1, 1), scale (200, 150) and offset (300, 225) land on (500, 375),
// which becomes (0.25, 0.25).
const char kSpriteVertexShader[] =
    "\n"
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "attribute vec2 vPosition;\n"
    "attribute vec2 vTex;\n"
    "varying vec2 v_texCoord;\n"
    "uniform vec4 pivot_scale;\n"
    "uniform vec2 to_sprite_size;\n"
    "void main() {\n"
    "  vec2 position = vPosition;\n"
    "  position *= pivot_scale.zw;\n"
    "  position += pivot_scale.xy;\n"
    "  position *= vec2(2.0 / to_sprite_size.x, 2.0 / to_sprite_size.y);\n"
    "  position -= vec2(1.0, 1.0);\n"
    "  gl_Position = vec4(position, 0.0, 1.0);\n"
    "\n"
    "  v_texCoord = vTex;\n"
    "}\n";

// In solid mode the texture gives only the shape: its alpha times in_color's, with in_color's rgb
// taken as it is and not multiplied by alpha. Otherwise all four channels are multiplied, so white
// leaves the texture unchanged.
const char kSpriteFragmentShader[] =
    "\n"
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D s_texture;\n"
    "uniform vec4 in_color;\n"
    "uniform int is_solid_color;\n"
    "void main() {\n"
    "  if (is_solid_color == 1) {\n"
    "    gl_FragColor.rgb = in_color.rgb;\n"
    "    gl_FragColor.a = texture2D(s_texture, v_texCoord).a*in_color.a;\n"
    "  } else {\n"
    "    gl_FragColor = texture2D(s_texture, v_texCoord)*in_color;\n"
    "  }\n"
    "}\n";

// The render target, backbuffer and its texture at a new size.
void RecreateSurfaces(Screen* screen, int32_t width, int32_t height) {
  RenderTarget& target = screen->render_target_;
  // Drops this reference to the old storage; another holder of the shared pointer would keep the
  // old layer alive, at its old size.
  target.storage_ = std::make_shared<HwSpriteInstance>(width, height);
  target.offset_x_ = 0;
  target.offset_y_ = 0;
  target.rect_width_ = width;
  target.rect_height_ = height;
  target.pivot_x_ = 0;
  target.pivot_y_ = 0;
  target.program_ = screen->sprite_program_;
  target.cache_.clear();
  target.buffer_.reset();
  for (int64_t& counter : target.counters_) counter = 0;
  // Clears the new layer to transparent, so that it hides nothing until something is drawn on it.
  // Its framebuffer stays bound afterwards.
  target.storage_->framebuffer_.Bind();
  GL_CHECK(glClearColor(0.f, 0.f, 0.f, 0.f));
  GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));

  // The pixels and their texture must change size together, because Draw2d uploads the one into
  // the other.
  screen->backbuffer_.Create(width, height);
  screen->backbuffer_texture_.Create(width, height);
  Engine* engine = CurrentEngine();
  // The engine holds its own copy of the size, which has to follow each remake.
  engine->backbuffer_width_ = width;
  engine->backbuffer_height_ = height;
}

}  // namespace

Screen* CurrentScreen() {
  if (g_screen != nullptr) return g_screen;
  CurrentEngine();  // the engine is made first, as when both were one object
  g_screen = new Screen();
  return g_screen;
}

// Window and surfaces start at the same size, so the first frame has no bars. Needs a current GL
// context, since the surfaces and programs are made here.
void InitEngine(Engine* engine, int32_t width, int32_t height) {
  Screen* screen = CurrentScreen();
  engine->window_width_ = width;
  engine->window_height_ = height;
  HostSetVSync();
  RecreateSurfaces(screen, width, height);
  StartClockAndRandom(engine);
  screen->presentation_program_ = std::make_shared<GlProgram>();
  screen->presentation_program_->Create(kPresentationVertexShader, kPresentationFragmentShader);
  screen->sprite_program_ = std::make_shared<GlProgram>();
  screen->sprite_program_->Create(kSpriteVertexShader, kSpriteFragmentShader);
}

void ResizeScreen(int32_t width, int32_t height) {
  Screen* screen = CurrentScreen();
  // Read before RecreateSurfaces replaces the backbuffer, after which the old size is gone.
  const int32_t old_width = screen->backbuffer_.Width();
  const int32_t old_height = screen->backbuffer_.Height();
  RecreateSurfaces(screen, width, height);
  // A width going from 800 to 1200 gives 1.5. An old size of zero gives 1, which avoids the
  // division and leaves that axis unscaled.
  const float factor_x = old_width == 0 ? 1.f : static_cast<float>(width) / static_cast<float>(old_width);
  const float factor_y = old_height == 0 ? 1.f : static_cast<float>(height) / static_cast<float>(old_height);
  RescaleMousePositions(factor_x, factor_y);
}

void ClearScreen() {
  Screen* screen = CurrentScreen();
  Sprite& backbuffer = screen->backbuffer_;
  if (backbuffer.HasStorage()) {
    Rgba* row = backbuffer.Pixels();
    const size_t row_bytes = static_cast<size_t>(backbuffer.Width()) * sizeof(Rgba);
    const size_t stride = static_cast<size_t>(backbuffer.Stride());
    // The stride counts pixels, not bytes. When it equals the width the rows are contiguous and
    // one memset covers them; otherwise each row is cleared alone and the gap is left untouched,
    // 28 pixels per row for a width of 100 and a stride of 128.
    if (stride == static_cast<size_t>(backbuffer.Width())) {
      std::memset(static_cast<void*>(row), 0, row_bytes * static_cast<size_t>(backbuffer.Height()));
    } else {
      for (int32_t y = 0; y < backbuffer.Height(); ++y, row += stride) std::memset(static_cast<void*>(row), 0, row_bytes);
    }
  }
  // There is no layer until RecreateSurfaces has run, so a call before that skips the GL work.
  if (screen->render_target_.storage_) {
    screen->render_target_.storage_->framebuffer_.Bind();
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

}  // namespace velkor
