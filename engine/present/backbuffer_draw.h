// The drawing calls that target the screen's backbuffer directly.
#pragma once

#include <cstdint>

#include "engine/draw/bitmap_font.h"
#include "engine/draw/sprite.h"

namespace velkor {

// `sprite` onto the backbuffer with kBlendAlpha and kSampleNearest.
void DrawOnBackbuffer(const Sprite& sprite, int32_t to_x, int32_t to_y, Rgba colour);
// SystemFont() onto the backbuffer with kBlendAlpha, kSampleNearest and no
// palette.
void DrawText(const char* text, int32_t x, int32_t y, TextAnchor anchor, Rgba colour);

}  // namespace velkor
