/*
 * Forwards sprite and text drawing to the current screen's software backbuffer with fixed blending
 * and sampling; the window shows the result at the next Draw2d.
 */
#include "engine/present/backbuffer_draw.h"

#include "engine/present/screen.h"

namespace velkor {

void DrawOnBackbuffer(const Sprite& sprite, int32_t to_x, int32_t to_y, Rgba colour) {
  sprite.Draw(CurrentScreen()->backbuffer_, to_x, to_y, kBlendAlpha, kSampleNearest, colour);
}

void DrawText(const char* text, int32_t x, int32_t y, TextAnchor anchor, Rgba colour) {
  SystemFont().Draw(CurrentScreen()->backbuffer_, text, x, y, anchor, kBlendAlpha, kSampleNearest, colour, {});
}

}  // namespace velkor
