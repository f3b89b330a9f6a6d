// A small Schroeder-style reverb (parallel damped combs into series
// all-passes), with decorrelated left and right for a wide tail.
#pragma once

#include "tools/datakit/signal.h"

namespace nevrin::data {

struct ReverbSettings {
  double room = 0.84;     // comb feedback, 0..0.98: longer tail when higher
  double damping = 0.3;   // high-frequency loss per pass, 0..1
  double size = 1.0;      // scales the delay lengths
  double wet = 0.3;
  double dry = 1.0;
};

// Returns the input plus its reverb; the output is longer by `tail_seconds`.
StereoSignal Reverberate(const Signal& input, const ReverbSettings& settings, double tail_seconds);
StereoSignal Reverberate(const StereoSignal& input, const ReverbSettings& settings, double tail_seconds);

}  // namespace nevrin::data
