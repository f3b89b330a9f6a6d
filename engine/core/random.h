// Random integers from four MT19937-64 generators that keep 8, 16, 32 or 64
// bits per draw, chosen by the width of the range.
#pragma once

#include <cstdint>
#include <random>

namespace velkor {

struct RandomState {
  std::mt19937_64 g8_;   // ranges 1 to 15
  std::mt19937_64 g16_;  // 16 to 4095
  std::mt19937_64 g32_;  // 4096 to 16777215
  std::mt19937_64 g64_;  // 16777216 and more
};

// Seeds G8 with t, G16 with t + 1, G32 with t + 2, G64 with t + 3.
void SeedRandom(RandomState& state, int64_t t);
// Value in [min, max], both included; fatal when max < min.
int64_t GetRandom(RandomState& state, int64_t min, int64_t max);

// The engine's generators (CurrentEngine()->random_); engine thread only.
int64_t GetRandom(int64_t min, int64_t max);

}  // namespace velkor
