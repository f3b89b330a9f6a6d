// How a drawn pixel combines with the one beneath it: the software blitter
// and the GL state both speak these numbers.
#pragma once

#include <cstdint>

namespace velkor {

enum BlendMode : int32_t {
  kBlendCopy = 0,
  kBlendAlpha = 1,
  kBlendTint = 2,
  kBlendAdd = 3,
  kBlendSolid = 4,
  kBlendPremultiplied = 5,
};

}  // namespace velkor
