// The engine object: start-up, the backbuffer and its surfaces, presentation of
// a frame through GL, the arguments, and UTF-16 texts as UTF-8.
#include "engine/core/engine.h"

#include <cmath>
#include <cstring>

#include "engine/core/fatal.h"
#include "engine/gl/gl_calls.h"
#include "engine/gl/gl_framebuffer.h"
#include "engine/gl/gl_state.h"
#include "engine/host.h"
#include "engine/core/input.h"
#include "engine/core/log.h"

namespace velkor {

namespace {

Engine* g_engine = nullptr;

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

constexpr int kQuadVertices = 4;
constexpr int kQuadIndices = 6;

// One code point at a time from NUL-terminated UTF-16. A unit reading 0xFFFE
// flips the byte order for the rest of the text and stands for U+FEFF;
// unpaired surrogates are dropped.
template <class Sink>
void DecodeUtf16(const char16_t* text, Sink&& sink) {
  bool swapped = false;
  auto read = [&](const char16_t* at) -> uint32_t {
    const uint32_t unit = *at;
    return swapped ? ((unit & 0xFFu) << 8 | unit >> 8) : unit;
  };
  for (const char16_t* at = text; *at != 0; ++at) {
    const uint32_t unit = read(at);
    if (unit == 0xFFFE) {
      swapped = !swapped;
      sink(0xFEFFu);
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (at[1] == 0) break;
      const uint32_t next = read(at + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        sink(0x10000u + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++at;
      }
    } else if (unit < 0xDC00 || unit > 0xDFFF) {
      sink(unit);
    }
  }
}

int Utf8Length(uint32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

char* EncodeUtf8(uint32_t c, char* out) {
  switch (Utf8Length(c)) {
    case 1:
      *out++ = static_cast<char>(c);
      break;
    case 2:
      *out++ = static_cast<char>(0xC0 | c >> 6);
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      break;
    case 3:
      *out++ = static_cast<char>(0xE0 | c >> 12);
      *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      break;
    default:
      *out++ = static_cast<char>(0xF0 | c >> 18);
      *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      break;
  }
  return out;
}

// The render target, backbuffer and its texture at a new size.
void RecreateSurfaces(Engine* engine, int32_t width, int32_t height) {
  RenderTarget& target = engine->render_target_;
  target.storage_ = std::make_shared<HwSpriteInstance>(width, height);
  target.offset_x_ = 0;
  target.offset_y_ = 0;
  target.rect_width_ = width;
  target.rect_height_ = height;
  target.pivot_x_ = 0;
  target.pivot_y_ = 0;
  target.program_ = engine->sprite_program_;
  target.cache_.clear();
  target.buffer_.reset();
  for (int64_t& counter : target.counters_) counter = 0;
  target.storage_->framebuffer_.Bind();
  GL_CHECK(glClearColor(0.f, 0.f, 0.f, 0.f));
  GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));

  engine->backbuffer_.Create(width, height);
  engine->backbuffer_texture_.Create(width, height);
}

void PutFloats(std::vector<uint8_t>& buffer, const float* values, size_t count) {
  std::memcpy(buffer.data(), values, count * sizeof(float));
}

}  // namespace

Engine* CurrentEngine() {
  if (g_engine != nullptr) return g_engine;
  ResetKeyTable();
  Log("\r\nStarting the engine.");
  g_engine = new Engine();
  return g_engine;
}

void StoreArguments(Engine* engine, const std::vector<std::string>& arguments) {
  engine->arguments_ = arguments;
  engine->argument_pointers_.clear();
  for (std::string& argument : engine->arguments_) engine->argument_pointers_.push_back(argument.data());
}

void SetArguments(Engine* engine, int count, const char16_t* const* arguments) {
  std::vector<std::string> utf8;
  for (int i = 0; i < count; ++i) utf8.push_back(Utf16ToUtf8(arguments[i]));
  StoreArguments(engine, utf8);
}

std::string Utf16ToUtf8(const char16_t* text) {
  if (text == nullptr) return {};
  size_t length = 0;
  DecodeUtf16(text, [&](uint32_t c) { length += static_cast<size_t>(Utf8Length(c)); });
  std::string result(length, '\0');
  char* out = result.data();
  DecodeUtf16(text, [&](uint32_t c) { out = EncodeUtf8(c, out); });
  return result;
}

void BuildQuarterCircleTable(Engine* engine) {
  engine->table_last_index_ = 2047;
  engine->table_half_index_ = 1023;
  engine->kQuarterCircleTable.resize(2048);
  for (int i = 0; i < 2048; ++i) {
    const double t = static_cast<double>(i) / 2047.0;
    engine->kQuarterCircleTable[i] = static_cast<int32_t>(std::sqrt(1.0 - t * t) * 65536.0 + 0.5);
  }
}

void InitEngine(Engine* engine, int32_t width, int32_t height) {
  engine->window_width_ = width;
  engine->window_height_ = height;
  HostSetVSync();
  RecreateSurfaces(engine, width, height);
  const int64_t now = SteadyClockNanoseconds();
  InitTime(engine->time_, now);
  SeedRandom(engine->random_, now);
  BuildQuarterCircleTable(engine);
  engine->presentation_program_ = std::make_shared<GlProgram>();
  engine->presentation_program_->Create(kPresentationVertexShader, kPresentationFragmentShader);
  engine->sprite_program_ = std::make_shared<GlProgram>();
  engine->sprite_program_->Create(kSpriteVertexShader, kSpriteFragmentShader);
}

void ResizeScreen(int32_t width, int32_t height) {
  Engine* engine = CurrentEngine();
  const int32_t old_width = engine->backbuffer_.Width();
  const int32_t old_height = engine->backbuffer_.Height();
  RecreateSurfaces(engine, width, height);
  const float factor_x = old_width == 0 ? 1.f : static_cast<float>(width) / static_cast<float>(old_width);
  const float factor_y = old_height == 0 ? 1.f : static_cast<float>(height) / static_cast<float>(old_height);
  RescaleMousePositions(factor_x, factor_y);
}

void ClearScreen() {
  Engine* engine = CurrentEngine();
  Sprite& backbuffer = engine->backbuffer_;
  if (backbuffer.HasStorage()) {
    Rgba* row = backbuffer.Pixels();
    const size_t row_bytes = static_cast<size_t>(backbuffer.Width()) * sizeof(Rgba);
    const size_t stride = static_cast<size_t>(backbuffer.Stride());
    if (stride == static_cast<size_t>(backbuffer.Width())) {
      std::memset(static_cast<void*>(row), 0, row_bytes * static_cast<size_t>(backbuffer.Height()));
    } else {
      for (int32_t y = 0; y < backbuffer.Height(); ++y, row += stride) std::memset(static_cast<void*>(row), 0, row_bytes);
    }
  }
  if (engine->render_target_.storage_) {
    engine->render_target_.storage_->framebuffer_.Bind();
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

void ShowFrame() {
  Draw2d();
  UpdateInputFrame();
}

void Draw2d() {
  Engine* engine = CurrentEngine();
  engine->backbuffer_texture_.Update(engine->backbuffer_.Pixels());
  GlFramebuffer::BindDefault();
  GlState::SetViewport(0, 0, engine->window_width_, engine->window_height_);
  GL_CHECK(glClearColor(0.f, 0.f, 0.f, 0.f));
  GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));

  // Sized once for the quad; nothing is allocated after the first frame.
  std::vector<uint8_t>& visible_verts_ = engine->visible_verts_;
  std::vector<uint8_t>& tex_coords_ = engine->tex_coords_;
  std::vector<uint8_t>& visible_indices_ = engine->visible_indices_;
  visible_verts_.resize(kQuadVertices * 3 * sizeof(float));
  tex_coords_.resize(kQuadVertices * 2 * sizeof(float));
  visible_indices_.resize(kQuadIndices * sizeof(uint32_t));
  engine->vertex_count_ = 0;
  engine->tex_coord_count_ = 0;
  engine->indices_ = 0;

  // Letterbox: the backbuffer keeps its aspect, black bars fill the rest.
  const float a = static_cast<float>(engine->window_width_) / static_cast<float>(engine->window_height_);
  const float b = static_cast<float>(engine->backbuffer_.Width()) / static_cast<float>(engine->backbuffer_.Height());
  const float sx = a >= b ? b / a : 1.f;
  const float sy = a >= b ? 1.f : a / b;
  const float positions[kQuadVertices * 3] = {-sx, -sy, 0.f, sx, -sy, 0.f, sx, sy, 0.f, -sx, sy, 0.f};
  const float coords[kQuadVertices * 2] = {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f};
  const uint32_t quad_indices[kQuadIndices] = {0, 1, 2, 2, 3, 0};
  PutFloats(visible_verts_, positions, kQuadVertices * 3);
  PutFloats(tex_coords_, coords, kQuadVertices * 2);
  std::memcpy(visible_indices_.data(), quad_indices, sizeof(quad_indices));
  engine->vertex_count_ = kQuadVertices;
  engine->tex_coord_count_ = kQuadVertices;
  engine->indices_ = kQuadIndices;
  const int32_t indices_ = engine->indices_;

  GlBuffer::UnbindArrayBuffer();
  GL_CHECK(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, visible_verts_.data()));
  GL_CHECK(glEnableVertexAttribArray(0));
  GL_CHECK(glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex_coords_.data()));
  GL_CHECK(glEnableVertexAttribArray(1));

  GlProgram& program = *engine->presentation_program_;
  program.Use();
  program.SetUniform("s_texture", 0);
  program.CheckActiveUniforms(1);

  GlState::SetBlendMode(kBlendCopy);
  engine->backbuffer_texture_.Bind(0);
  GL_CHECK(glDrawElements(GL_TRIANGLES, indices_, GL_UNSIGNED_INT, visible_indices_.data()));

  GlState::SetBlendMode(kBlendPremultiplied);
  engine->render_target_.storage_->texture_.Bind(0);
  GL_CHECK(glDrawElements(GL_TRIANGLES, indices_, GL_UNSIGNED_INT, visible_indices_.data()));

  Swap();
}

void Swap() {
  if (!HostSwapBuffers()) FatalErrorWithSystemMessage("SwapBuffers error in Swap.");
  // Polled after presenting: a new window size shows from the next frame on.
  int32_t width = 0;
  int32_t height = 0;
  if (HostPollWindowSize(&width, &height)) {
    Engine* engine = CurrentEngine();
    engine->window_width_ = width;
    engine->window_height_ = height;
  }
}

double GetTime() { return GetTime(CurrentEngine()->time_); }

int64_t GetRandom(int64_t min, int64_t max) { return GetRandom(CurrentEngine()->random_, min, max); }

}  // namespace velkor
