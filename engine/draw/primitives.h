// Lines with interpolated colour and filled ovals, written straight into a
// sprite (no blending), clipped to its rectangle, integer arithmetic only.
#pragma once

#include <cstdint>

#include "engine/draw/sprite.h"

namespace velkor {

// Both endpoints inclusive: colour_a at a, colour_b at b, every channel
// (alpha included) interpolated in 16.16 fixed point between them.
void DrawLine(Sprite to_sprite, Point a, Point b, Rgba colour_a, Rgba colour_b);
// A filled ellipse 2 * rx + 1 pixels wide and 2 * ry + 1 rows high; the row
// half-widths come from the quarter-circle table (quarter_circle.h).
void DrawOval(Sprite to_sprite, Point centre, Point radii, Rgba colour);
void DrawCircle(Sprite to_sprite, Point centre, int32_t radius, Rgba colour);

}  // namespace velkor
