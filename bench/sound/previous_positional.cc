// The positional mix as it was before the integer walk: per-ear loops that
// recompute the source index in doubles every frame, both ears side by side
// only once both delays have settled. Kept as the benchmarks' baseline.
#include "sound/previous_positional.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/sound/sound_mixer.h"

namespace velkor {

namespace {

constexpr double kFrameSeconds = 1.0 / 44100.0;
constexpr double kDelayStep = 6.6110020295776235e-06;
constexpr double kSecondsPerUnit = 1.0 / 343.0;

}  // namespace

namespace {

// What one ear makes of a source, computed once per buffer.
struct EarMix {
  float a, keep, gain;
  double target;
};

EarMix ComputeEarMix(const SoundTask& entry, const Listener& listener, int ear_index) {
  const Ear& ear = listener.ears[ear_index];
  const Vec3 source = entry.transform.position;
  const Vec3 v = source - ear.position;
  const float d2 = Dot(v, v);
  const float dist = std::sqrt(d2);
  Vec3 u{};
  if (d2 > 1e-9f) u = {v.x / dist, v.y / dist, v.z / dist};
  const float c = Dot(u, ear.facing);
  const float g = c > 0 ? 0.43f + c * 0.57f : 0.43f + c * 0.046755787f;
  const float a = c > 0 ? 1.0f : 1.0f + 0.9f * c;
  const Vec3 to_centre = listener.transform.position - source;
  const float centre_distance = std::max(std::sqrt(Dot(to_centre, to_centre)) - listener.head_radius, 0.0f);
  return {a, 1.0f - a, g * entry.volume / std::max(dist, 0.1f),
          double(std::max(dist - centre_distance, 0.0f)) * kSecondsPerUnit};
}

void PreviousMixPositional(SoundTask& entry, const Listener& listener, int ear_index, float* channel, int count);

}  // namespace

void PreviousMixPositionalBothEars(SoundTask& entry, const Listener& listener, float* mix, int count) {
  const SoundInstance* instance = entry.sound.instance_.get();
  const int16_t* samples = instance ? instance->GetWavData() : nullptr;
  const int64_t frames = samples ? instance->FrameCount() : 0;
  const EarMix left = ComputeEarMix(entry, listener, 0);
  const EarMix right = ComputeEarMix(entry, listener, 1);
  EarState& ls = entry.ears[0];
  EarState& rs = entry.ears[1];
  // The common case: both delays settled and every frame of the buffer inside
  // the data for both ears (the index never falls as k grows). Then the two
  // filters run side by side, each exactly as on its own.
  auto inside = [&](const EarState& state, int k) {
    const double x = ((state.time + k * kFrameSeconds) - state.delay) * 44100.0;
    return x > -1.0 && x < double(frames);
  };
  const bool fused = frames > 0 && count > 0 && ls.delay == left.target && rs.delay == right.target &&
                     inside(ls, 0) && inside(ls, count - 1) && inside(rs, 0) && inside(rs, count - 1);
  if (!fused) {
    PreviousMixPositional(entry, listener, 0, mix, count);
    PreviousMixPositional(entry, listener, 1, mix + 1, count);
    return;
  }
  float lf = ls.filter, rf = rs.filter;
  for (int k = 0; k < count; ++k) {
    const int64_t li = int64_t(((ls.time + k * kFrameSeconds) - ls.delay) * 44100.0);
    const int64_t ri = int64_t(((rs.time + k * kFrameSeconds) - rs.delay) * 44100.0);
    lf = samples[li * 2] * left.a + lf * left.keep;
    rf = samples[ri * 2] * right.a + rf * right.keep;
    mix[k * 2] += lf * left.gain;
    mix[k * 2 + 1] += rf * right.gain;
  }
  ls.filter = lf;
  rs.filter = rf;
  ls.time += count * kFrameSeconds;
  rs.time += count * kFrameSeconds;
}

namespace {

void PreviousMixPositional(SoundTask& entry, const Listener& listener, int ear_index, float* channel, int count) {
  EarState& state = entry.ears[ear_index];

  const EarMix mix = ComputeEarMix(entry, listener, ear_index);
  const float a = mix.a, keep = mix.keep, gain = mix.gain;
  const double target = mix.target;

  const SoundInstance* instance = entry.sound.instance_.get();
  const int16_t* samples = instance ? instance->GetWavData() : nullptr;
  const int64_t frames = samples ? instance->FrameCount() : 0;
  // Source index as a double before truncation; with data, only values in
  // (-1, frames) truncate to a frame inside it.
  const double last = frames > 0 ? double(frames) : -1.0;

  const double time = state.time;
  double delay = state.delay;
  float filter = state.filter;
  int k = 0;

  // While the delay glides it changes every frame.
  for (; k < count && delay != target; ++k) {
    const double t = time + k * kFrameSeconds;
    if (std::abs(target - delay) > kDelayStep) {
      delay += target > delay ? kDelayStep : -kDelayStep;
    } else {
      delay = target;
    }
    const double x = (t - delay) * 44100.0;
    if (x > -1.0 && x < last) {
      filter = samples[int64_t(x) * 2] * a + filter * keep;
      channel[k * 2] += filter * gain;
    }
  }

  // Settled: the index only depends on the time and never falls as k grows.
  if (k < count && frames > 0) {
    if (keep == 0.0f) {
      // No filtering: the filter output is the sample itself.
      int64_t i = -1;
      for (; k < count; ++k) {
        const double x = ((time + k * kFrameSeconds) - delay) * 44100.0;
        if (x >= last) break;
        if (x > -1.0) {
          i = int64_t(x);
          channel[k * 2] += samples[i * 2] * gain;
        }
      }
      if (i >= 0) filter = samples[i * 2];
    } else {
      for (; k < count; ++k) {
        const double x = ((time + k * kFrameSeconds) - delay) * 44100.0;
        if (x >= last) break;
        if (x > -1.0) {
          filter = samples[int64_t(x) * 2] * a + filter * keep;
          channel[k * 2] += filter * gain;
        }
      }
    }
  }

  state.delay = delay;
  state.filter = filter;
  state.time = time + count * kFrameSeconds;
}

}  // namespace

}  // namespace velkor
