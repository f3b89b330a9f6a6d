// The screen: the software backbuffer the game draws into, the GPU layer
// composited over it and the GL objects that present both; one process-wide
// object beside the engine's (engine/core/engine.h).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/sprite.h"
#include "engine/gl/gl_buffer.h"
#include "engine/gl/gl_program.h"
#include "engine/gl/gl_texture2d.h"
#include "engine/gl/hw_sprite.h"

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

class Screen {
 public:
  GlTexture2D backbuffer_texture_;
  Sprite backbuffer_;
  RenderTarget render_target_;
  // The presented quad's vertices, texture coordinates and indices.
  std::vector<uint8_t> visible_verts_;
  std::vector<uint8_t> tex_coords_;
  std::vector<uint8_t> visible_indices_;
  int32_t vertex_count_ = 0;
  int32_t tex_coord_count_ = 0;
  int32_t indices_ = 0;
  std::shared_ptr<GlProgram> presentation_program_;
  std::shared_ptr<GlProgram> sprite_program_;
};

// Created on the first call; engine thread only.
Screen* CurrentScreen();

// Engine thread, once the GL entry points are loaded: the window's size, the
// swap interval, the surfaces at width x height, the clock and generators,
// and the two GL programs.
void InitEngine(Engine* engine, int32_t width, int32_t height);

// The surfaces remade at a new size (black), the pointer rescaled with them.
void ResizeScreen(int32_t width, int32_t height);
// Zeroes the backbuffer and clears the layer.
void ClearScreen();

}  // namespace velkor
