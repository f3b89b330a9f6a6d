// Whole-row kernels of the two blending modes that cover most of a frame
// (alpha for pictures and glyphs, premultiplied alpha): n source pixels
// combined onto n destination pixels with exactly the arithmetic of their
// combines (engine/draw/blend_combines.h). Each has a plain version; on x86 there
// are versions that take 4 (SSE2) or 8 (AVX2, when the processor has it)
// pixels at a time. The destination must not start inside the source run:
// the plain walk would then read what it has just written, and only
// CombineRowPlain reproduces that.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/draw/sprite.h"

namespace velkor {

using RowKernel = void (*)(Rgba* dst, const Rgba* src, int64_t n);

void AlphaRowPlain(Rgba* dst, const Rgba* src, int64_t n);
void PremultipliedRowPlain(Rgba* dst, const Rgba* src, int64_t n);

struct RowKernels {
  const char* name;  // "plain", "sse2", "avx2"
  RowKernel alpha;
  RowKernel premultiplied;
};

// Every set this build has and this processor runs, plain first, fastest last.
const std::vector<RowKernels>& AvailableRowKernels();
// The fastest of them.
const RowKernels& BestRowKernels();

}  // namespace velkor
