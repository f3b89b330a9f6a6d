// The engine: one process-wide object holding the software backbuffer, the GL
// objects that present it, time and random state, the quarter-circle table of
// the drawing primitives and the command-line arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/gl/gl_buffer.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_texture2d.h"
#include "engine/gl/hw_sprite.h"
#include "engine/core/random.h"
#include "engine/draw/sprite.h"

namespace velkor {

// A GPU layer of the backbuffer's size, composited over it every frame.
struct RenderTarget {
  std::shared_ptr<HwSpriteInstance> storage_;
  int32_t offset_x_ = 0, offset_y_ = 0;
  int32_t rect_width_ = 0, rect_height_ = 0;
  int32_t pivot_x_ = 0, pivot_y_ = 0;
  std::shared_ptr<GlProgram> program_;
  std::unordered_map<uint64_t, uint64_t> cache_;
  GlBufferPtr buffer_;
  int64_t counters_[3] = {};
};

class Engine {
 public:
  int32_t window_width_ = 0;
  int32_t window_height_ = 0;
  GlTexture2D backbuffer_texture_;
  Sprite backbuffer_;
  RenderTarget render_target_;
  std::vector<uint8_t> visible_verts_;
  std::vector<uint8_t> tex_coords_;
  std::vector<uint8_t> visible_indices_;
  int32_t vertex_count_ = 0;
  int32_t tex_coord_count_ = 0;
  int32_t indices_ = 0;
  TimeState time_;
  RandomState random_;
  std::vector<int32_t> kQuarterCircleTable;
  int32_t table_last_index_ = 0;
  int32_t table_half_index_ = 0;
  std::shared_ptr<GlProgram> presentation_program_;
  std::shared_ptr<GlProgram> sprite_program_;
  std::vector<char*> argument_pointers_;
  std::vector<std::string> arguments_;
};

// Creates the engine on the first call (main thread, before other threads).
Engine* CurrentEngine();
// The command-line arguments, in UTF-8, as the engine's strings and a pointer
// to each (main thread, before the engine thread starts).
void StoreArguments(Engine* engine, const std::vector<std::string>& arguments);
// The same from UTF-16 arguments.
void SetArguments(Engine* engine, int count, const char16_t* const* arguments);
// UTF-16 code units (little-endian, NUL-terminated) to UTF-8.
std::string Utf16ToUtf8(const char16_t* text);

// Engine thread, once the GL entry points are loaded.
void InitEngine(Engine* engine, int32_t width, int32_t height);
// Builds the 2048-entry quarter-circle table (part of InitEngine).
void BuildQuarterCircleTable(Engine* engine);

void ResizeScreen(int32_t width, int32_t height);
void ClearScreen();
// Presents the backbuffer (Draw2d, Swap), then applies the queued input.
void ShowFrame();
void Draw2d();
void Swap();

}  // namespace velkor

// The game's entry point, called by the engine thread after initialisation;
// never returns.
void GameMain();
