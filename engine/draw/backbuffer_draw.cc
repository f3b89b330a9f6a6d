// The drawing calls that target the engine's backbuffer directly.
#include "engine/draw/bitmap_font.h"
#include "engine/core/engine.h"
#include "engine/draw/sprite.h"

namespace velkor {

void Sprite::DrawOnBackbuffer(int32_t to_x, int32_t to_y, Rgba colour) const {
  Draw(CurrentEngine()->backbuffer_, to_x, to_y, kBlendAlpha, kSampleNearest, colour);
}

void DrawText(const char* text, int32_t x, int32_t y, TextAnchor anchor, Rgba colour) {
  SystemFont().Draw(CurrentEngine()->backbuffer_, text, x, y, anchor, kBlendAlpha, kSampleNearest, colour, {});
}

}  // namespace velkor
