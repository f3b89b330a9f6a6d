// The blitter: twelve routines, one per blend mode and sample filter, that
// share one geometry (pivot placement, clipping, a fast path over the
// source's row spans and a general path that can scale in 16.16 fixed point).
// Sprite::Draw (engine/draw/sprite.h) dispatches to them; Sprite::Clone uses
// the nearest copy routine directly.
#pragma once

#include <cstdint>

#include "engine/draw/sprite.h"

namespace velkor {

// Draws from_width x from_height pixels of `from` (counted from its
// rectangle's lower-left pixel) stretched over to_width x to_height pixels of
// `to`, with from's pivot (scaled to the drawn size) on (to_x, to_y). `colour`
// is read by kBlendTint and kBlendSolid only. Sizes of 0 or below, and a
// from_width or from_height beyond from's rectangle, draw nothing.
using BlitRoutine = void (*)(Sprite to, int32_t to_x, int32_t to_y, int32_t to_width,
                             int32_t to_height, const Sprite& from, int32_t from_width,
                             int32_t from_height, Rgba colour);

// The routine of a mode and filter, or null for a mode above kBlendPremultiplied
// or a filter other than kSampleNearest and kSampleBilinear.
BlitRoutine GetBlitRoutine(BlendMode mode, SampleFilter filter);

}  // namespace velkor
