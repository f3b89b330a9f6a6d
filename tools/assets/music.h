// The title music: a slow, dark drone piece that loops without a seam.
#pragma once

#include "tools/datakit/signal.h"

namespace nevrin::data {

inline constexpr double kMusicSeconds = 96.0;

StereoSignal MakeMusic();

}  // namespace nevrin::data
