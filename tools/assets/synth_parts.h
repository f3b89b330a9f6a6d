// Building blocks of the synthesised sounds: noise bursts, bubbles, thumps
// and ringing modes, each added into a signal at a frame offset.
#pragma once

#include <initializer_list>

#include "tools/datakit/random.h"
#include "tools/datakit/signal.h"

namespace nevrin::data {

// White noise shaped by an attack-then-exponential-decay envelope and a filter.
void AddNoiseBurst(Signal& target, size_t at, Rng& rng, double attack_s, double decay_s, float amplitude,
                   Biquad filter);
// A rising sine chirp with a fast decay: a bubble or a drop into water.
void AddBubble(Signal& target, size_t at, double frequency, double rise, double decay_s, float amplitude);
// A sine whose pitch glides from `from_hz` to `to_hz`: a body thump or boom.
void AddThump(Signal& target, size_t at, double from_hz, double to_hz, double decay_s, float amplitude);

struct Mode {
  double frequency;
  double decay_s;
  float amplitude;
};
// Struck resonator: a sum of decaying sines (metal, glass, pipes).
void AddModes(Signal& target, size_t at, std::initializer_list<Mode> modes, float gain);
// Sparse clicks (grit, crackle): `count` single-frame impulses over `span_s`.
void AddCrackle(Signal& target, size_t at, Rng& rng, int count, double span_s, float amplitude);

}  // namespace nevrin::data
