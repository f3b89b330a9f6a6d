// The earlier positional mix, for benchmarks side by side with the current one.
#pragma once

#include "engine/sound/positional.h"

namespace velkor {

void PreviousMixPositionalBothEars(SoundTask& entry, const Listener& listener, float* mix, int count);

}  // namespace velkor
