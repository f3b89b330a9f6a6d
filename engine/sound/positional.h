// The two-ear positional model: each ear hears a source with its own gain,
// a low-pass filter when the source is behind it, and a delay that follows the
// extra path around the head.
#pragma once

#include "engine/core/math3d.h"

namespace velkor {

struct SoundTask;

struct Ear {
  Vec3 position;
  Vec3 facing;
};

// Running state of one ear of a positional play.
struct EarState {
  double time = 0;   // seconds of the play already mixed
  double delay = 0;  // seconds, gliding toward the target delay
  float filter = 0;  // last output of the one-pole filter
};

struct Listener {
  Transform transform;
  Ear ears[2];  // 0 left, 1 right
  float head_radius = 0.09f;
  float ear_angle = 90.0f;         // degrees from straight ahead
  float ear_facing_angle = 60.0f;  // degrees from straight ahead
};

// An ear's time once `count` more frames are mixed, as mixing leaves it.
double EarTimeAfter(const EarState& ear, int count);

// Places both ears from the listener's transform and ear parameters.
void ComputeEars(Listener& listener);

// Adds `count` frames of ear `ear` of a positional play into every second
// float starting at `channel` and advances that ear's state.
void MixPositional(SoundTask& entry, const Listener& listener, int ear, float* channel, int count);
// Both ears into interleaved left/right floats through the mixer's kernel:
// the same result as ear 0 into mix and ear 1 into mix + 1.
void MixPositionalBothEars(SoundTask& entry, const Listener& listener, float* mix, int count);
// Two plays through the mixer's kernel, bit for bit the same as
// MixPositionalBothEars of `first` and then of `second`.
void MixPositionalPair(SoundTask& first, SoundTask& second, const Listener& listener, float* mix, int count);

}  // namespace velkor
