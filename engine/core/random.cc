// The engine's random integers: four MT19937-64 generators by width.
#include "engine/core/random.h"

#include "engine/core/fatal.h"

namespace velkor {

void SeedRandom(RandomState& state, int64_t t) {
  // The seeds wrap modulo 2^64 like the generator's own arithmetic.
  const auto seed = static_cast<uint64_t>(t);
  state.g8_.seed(seed);
  state.g16_.seed(seed + 1);
  state.g32_.seed(seed + 2);
  state.g64_.seed(seed + 3);
}

int64_t GetRandom(RandomState& state, int64_t min, int64_t max) {
  if (max < min) FatalError("GetRandom min should be <= max");
  // Unsigned arithmetic: the full int64 range is a valid request, and its
  // width (2^64) wraps to 0 here.
  const uint64_t range = static_cast<uint64_t>(max) - static_cast<uint64_t>(min) + 1;
  uint64_t r;
  if (range != 0 && range < 16) {
    r = state.g8_() & 0xFFu;
  } else if (range != 0 && range < 4096) {
    r = state.g16_() & 0xFFFFu;
  } else if (range != 0 && range < 16777216) {
    r = state.g32_() & 0xFFFFFFFFu;
  } else {
    r = state.g64_();
  }
  const uint64_t offset = range == 0 ? r : r % range;
  return static_cast<int64_t>(static_cast<uint64_t>(min) + offset);
}

}  // namespace velkor
