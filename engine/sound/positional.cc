// The two-ear positional model: gains, filters and delays per ear.
#include "engine/sound/positional.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/sound/sound_mixer.h"

namespace velkor {

namespace {

constexpr double kFrameSeconds = 1.0 / 44100.0;
// (100 / 343) / 44100 s per frame: the delay changes no faster than a source
// moving at 100 units per second.
constexpr double kDelayStep = 6.6110020295776235e-06;
constexpr double kSecondsPerUnit = 1.0 / 343.0;  // speed of sound
constexpr float kHalfDegree = 0.008726647f;      // pi / 360

Quat Yaw(float half_angle) { return {std::cos(half_angle), 0, std::sin(half_angle), 0}; }

}  // namespace

void ComputeEars(Listener& listener) {
  const Quat orientation = listener.transform.orientation;
  for (int ear = 0; ear < 2; ++ear) {
    const float n = ear == 0 ? 1.0f : -1.0f;
    const Quat qp = Yaw(n * listener.ear_angle * kHalfDegree);
    const Quat qd = Yaw(n * listener.ear_facing_angle * kHalfDegree);
    listener.ears[ear].position =
        listener.transform.position + Rotate(orientation, Rotate(qp, Vec3{0, 0, listener.head_radius}));
    listener.ears[ear].facing = Rotate(orientation, Rotate(qd, Vec3{0, 0, 1}));
  }
}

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

}  // namespace

namespace {

// One ear of one positional play during one buffer.
struct EarRun {
  EarMix mix;
  double time;  // the ear's time at frame 0 of the buffer
  double delay;
  float filter;
  float* channel;  // every second float is this ear's
};

// The source frame that output frame k reads, before truncation.
inline double SourceFrame(double time, int k, double delay) {
  return ((time + k * kFrameSeconds) - delay) * 44100.0;
}

// One frame's step of a gliding delay toward its target.
inline void StepDelay(double target, double& delay) {
  if (std::abs(target - delay) > kDelayStep) {
    delay += target > delay ? kDelayStep : -kDelayStep;
  } else {
    delay = target;
  }
}

// Frame k of a gliding ear: the delay steps toward its target, then the
// source frame it reads, if inside the data (`last` frames, -1 for none),
// goes through the filter into the mix.
inline void GlideFrame(const EarRun& ear, const int16_t* samples, double last, int k, double& delay, float& filter) {
  StepDelay(ear.mix.target, delay);
  // Only values in (-1, frames) truncate to a frame inside the data.
  const double x = SourceFrame(ear.time, k, delay);
  if (x > -1.0 && x < last) {
    filter = samples[int64_t(x) * 2] * ear.mix.a + filter * ear.mix.keep;
    ear.channel[k * 2] += filter * ear.mix.gain;
  }
}

inline double LastFrame(int64_t frames) { return frames > 0 ? double(frames) : -1.0; }

// Frames from k on while the delay still glides (it changes every frame).
// Returns the first frame whose delay had already settled, or `count`.
int Glide(EarRun& ear, const int16_t* samples, int64_t frames, int k, int count) {
  const double last = LastFrame(frames);
  double delay = ear.delay;
  float filter = ear.filter;
  for (; k < count && delay != ear.mix.target; ++k) GlideFrame(ear, samples, last, k, delay, filter);
  ear.delay = delay;
  ear.filter = filter;
  return k;
}

// Both ears of one play from frame 0 while both glide, side by side so that
// their filter chains overlap (each ear's own steps are Glide's); returns the
// first frame at which either had settled.
int GlideBoth(EarRun& left, EarRun& right, const int16_t* samples, int64_t frames, int count) {
  const double last = LastFrame(frames);
  double left_delay = left.delay, right_delay = right.delay;
  float left_filter = left.filter, right_filter = right.filter;
  int k = 0;
  for (; k < count && left_delay != left.mix.target && right_delay != right.mix.target; ++k) {
    GlideFrame(left, samples, last, k, left_delay, left_filter);
    GlideFrame(right, samples, last, k, right_delay, right_filter);
  }
  left.delay = left_delay;
  left.filter = left_filter;
  right.delay = right_delay;
  right.filter = right_filter;
  return k;
}

// The frame Glide would return from frame 0, without mixing anything.
int GlideLength(const EarRun& ear, int count) {
  const double target = ear.mix.target;
  double delay = ear.delay;
  int k = 0;
  for (; k < count && delay != target; ++k) StepDelay(target, delay);
  return k;
}

// Frames [k, end) with the delay settled, each index from the double
// expression: the index then only depends on the time and never falls.
void SettledExact(EarRun& ear, const int16_t* samples, int64_t frames, int k, int end) {
  if (k >= end || frames <= 0) return;
  const double last = double(frames);
  const float a = ear.mix.a, keep = ear.mix.keep, gain = ear.mix.gain;
  float* channel = ear.channel;
  if (keep == 0.0f) {
    // No filtering: the filter output is the sample itself.
    int64_t i = -1;
    for (; k < end; ++k) {
      const double x = SourceFrame(ear.time, k, ear.delay);
      if (x >= last) break;
      if (x > -1.0) {
        i = int64_t(x);
        channel[k * 2] += samples[i * 2] * gain;
      }
    }
    if (i >= 0) ear.filter = samples[i * 2];
    return;
  }
  float filter = ear.filter;
  for (; k < end; ++k) {
    const double x = SourceFrame(ear.time, k, ear.delay);
    if (x >= last) break;
    if (x > -1.0) {
      filter = samples[int64_t(x) * 2] * a + filter * keep;
      channel[k * 2] += filter * gain;
    }
  }
  ear.filter = filter;
}

// The source frame read at output frame k of a settled run [k, end) when the
// truncated double expression provably steps by exactly one frame per output
// frame and stays inside the data; -1 otherwise. Rounding moves the
// expression at frame k + m from (its value at k) + m by less than
// 7 * 2^-53 * (44100 * (|time| + |delay| + end / 44100) + end) frames, so a
// fraction that far from a whole frame cannot truncate differently.
int64_t WalkStart(const EarRun& ear, int64_t frames, int k, int end) {
  const double x = SourceFrame(ear.time, k, ear.delay);
  if (!(x >= 0.0)) return -1;
  const double whole = std::floor(x);
  const double fraction = x - whole;  // exact
  const double tolerance =
      (44100.0 * (std::abs(ear.time) + std::abs(ear.delay) + end * kFrameSeconds) + end) * 0x1p-48;
  if (fraction < tolerance || fraction > 1.0 - tolerance) return -1;
  if (whole + double(end - 1 - k) >= double(frames)) return -1;
  return int64_t(whole);
}

// A settled run [k, end) of one ear: the integer walk where it is exact.
void Settled(EarRun& ear, const int16_t* samples, int64_t frames, int k, int end) {
  if (k >= end || frames <= 0) return;
  const int64_t first = WalkStart(ear, frames, k, end);
  if (first < 0) {
    SettledExact(ear, samples, frames, k, end);
    return;
  }
  const int16_t* source = samples + first * 2;
  float* channel = ear.channel + k * 2;
  const float a = ear.mix.a, keep = ear.mix.keep, gain = ear.mix.gain;
  const int n = end - k;
  float filter = ear.filter;
  if (keep == 0.0f) {
    for (int m = 0; m < n; ++m) channel[m * 2] += source[m * 2] * gain;
    filter = source[(n - 1) * 2];
  } else {
    for (int m = 0; m < n; ++m) {
      filter = source[m * 2] * a + filter * keep;
      channel[m * 2] += filter * gain;
    }
  }
  ear.filter = filter;
}

// Both ears over n frames, each reading consecutive source frames from its
// own start, into interleaved left/right floats. A filtered ear runs its
// one-pole filter; the two filters' chains interleave.
template <bool kLeftFiltered, bool kRightFiltered>
void WalkBoth(EarRun& left, const int16_t* left_source, EarRun& right, const int16_t* right_source, float* mix,
              int n) {
  const float la = left.mix.a, lkeep = left.mix.keep, lgain = left.mix.gain;
  const float ra = right.mix.a, rkeep = right.mix.keep, rgain = right.mix.gain;
  float lf = left.filter, rf = right.filter;
  for (int m = 0; m < n; ++m) {
    if constexpr (kLeftFiltered) {
      lf = left_source[m * 2] * la + lf * lkeep;
    } else {
      lf = left_source[m * 2];
    }
    if constexpr (kRightFiltered) {
      rf = right_source[m * 2] * ra + rf * rkeep;
    } else {
      rf = right_source[m * 2];
    }
    mix[m * 2] += lf * lgain;
    mix[m * 2 + 1] += rf * rgain;
  }
  left.filter = lf;
  right.filter = rf;
}

// Neither ear filtered, one frame at a time.
void WalkBothUnfilteredPlain(EarRun& left, const int16_t* left_source, EarRun& right, const int16_t* right_source,
                             float* mix, int n) {
  for (int m = 0; m < n; ++m) {
    mix[m * 2] += left_source[m * 2] * left.mix.gain;
    mix[m * 2 + 1] += right_source[m * 2] * right.mix.gain;
  }
  left.filter = left_source[(n - 1) * 2];
  right.filter = right_source[(n - 1) * 2];
}

// Neither ear filtered, four frames at a time in SSE2: twice the plain walk
// for plays ahead of the listener (BM_MixBuffer_UnfilteredWalk). Each float
// gets the same single-precision product and sum as one frame at a time.
void WalkBothUnfiltered(EarRun& left, const int16_t* left_source, EarRun& right, const int16_t* right_source,
                        float* mix, int n) {
#if defined(__SSE2__)
  const __m128 gains = _mm_setr_ps(left.mix.gain, right.mix.gain, left.mix.gain, right.mix.gain);
  int m = 0;
  for (; m + 4 <= n; m += 4) {
    // Four stereo frames; the left sample is the low half of each 32 bits.
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left_source + m * 2));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right_source + m * 2));
    const __m128i l32 = _mm_srai_epi32(_mm_slli_epi32(l, 16), 16);
    const __m128i r32 = _mm_srai_epi32(_mm_slli_epi32(r, 16), 16);
    const __m128 low = _mm_cvtepi32_ps(_mm_unpacklo_epi32(l32, r32));
    const __m128 high = _mm_cvtepi32_ps(_mm_unpackhi_epi32(l32, r32));
    float* out = mix + m * 2;
    _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(low, gains)));
    _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_mul_ps(high, gains)));
  }
  if (m == n) {
    left.filter = left_source[(n - 1) * 2];
    right.filter = right_source[(n - 1) * 2];
    return;
  }
  WalkBothUnfilteredPlain(left, left_source + m * 2, right, right_source + m * 2, mix + m * 2, n - m);
#else
  WalkBothUnfilteredPlain(left, left_source, right, right_source, mix, n);
#endif
}

// Two plays' ears over n frames, side by side so that their filters' chains
// overlap: per float of the mix the first play's sample is added before the
// second's, as when they are mixed one after the other.
template <bool kFirstLeft, bool kFirstRight, bool kSecondLeft, bool kSecondRight>
void WalkPair(EarRun* ears, const int16_t* const* sources, float* mix, int n) {
  const float a0 = ears[0].mix.a, keep0 = ears[0].mix.keep, gain0 = ears[0].mix.gain;
  const float a1 = ears[1].mix.a, keep1 = ears[1].mix.keep, gain1 = ears[1].mix.gain;
  const float a2 = ears[2].mix.a, keep2 = ears[2].mix.keep, gain2 = ears[2].mix.gain;
  const float a3 = ears[3].mix.a, keep3 = ears[3].mix.keep, gain3 = ears[3].mix.gain;
  const int16_t *s0 = sources[0], *s1 = sources[1], *s2 = sources[2], *s3 = sources[3];
  float f0 = ears[0].filter, f1 = ears[1].filter, f2 = ears[2].filter, f3 = ears[3].filter;
  for (int m = 0; m < n; ++m) {
    f0 = kFirstLeft ? s0[m * 2] * a0 + f0 * keep0 : s0[m * 2];
    f1 = kFirstRight ? s1[m * 2] * a1 + f1 * keep1 : s1[m * 2];
    f2 = kSecondLeft ? s2[m * 2] * a2 + f2 * keep2 : s2[m * 2];
    f3 = kSecondRight ? s3[m * 2] * a3 + f3 * keep3 : s3[m * 2];
    mix[m * 2] += f0 * gain0;
    mix[m * 2 + 1] += f1 * gain1;
    mix[m * 2] += f2 * gain2;
    mix[m * 2 + 1] += f3 * gain3;
  }
  ears[0].filter = f0;
  ears[1].filter = f1;
  ears[2].filter = f2;
  ears[3].filter = f3;
}

using PairWalk = void (*)(EarRun* ears, const int16_t* const* sources, float* mix, int n);

// WalkPair for each combination of filtered ears, bit i for ears[i].
template <size_t... kMasks>
constexpr std::array<PairWalk, sizeof...(kMasks)> PairWalks(std::index_sequence<kMasks...>) {
  return {&WalkPair<(kMasks & 1) != 0, (kMasks & 2) != 0, (kMasks & 4) != 0, (kMasks & 8) != 0>...};
}
constexpr std::array<PairWalk, 16> kPairWalks = PairWalks(std::make_index_sequence<16>());

struct PlayData {
  const int16_t* samples;
  int64_t frames;
};

PlayData DataOf(const SoundTask& entry) {
  const SoundInstance* instance = entry.sound.instance_.get();
  const int16_t* samples = instance ? instance->GetWavData() : nullptr;
  return {samples, samples ? instance->FrameCount() : 0};
}

EarRun StartEar(const SoundTask& entry, const Listener& listener, int ear, float* channel) {
  const EarState& state = entry.ears[ear];
  return {ComputeEarMix(entry, listener, ear), state.time, state.delay, state.filter, channel};
}

void FinishEar(const EarRun& ear, EarState& state, int count) {
  state.delay = ear.delay;
  state.filter = ear.filter;
  state.time = ear.time + count * kFrameSeconds;
}

}  // namespace

double EarTimeAfter(const EarState& ear, int count) { return ear.time + count * kFrameSeconds; }

namespace {

}  // namespace

void MixPositional(SoundTask& entry, const Listener& listener, int ear_index, float* channel, int count) {
  const PlayData data = DataOf(entry);
  EarRun ear = StartEar(entry, listener, ear_index, channel);
  const int settled = Glide(ear, data.samples, data.frames, 0, count);
  Settled(ear, data.samples, data.frames, settled, count);
  FinishEar(ear, entry.ears[ear_index], count);
}

namespace {

// Both ears of one play from frame `both` on, where both have settled: side
// by side where the integer walk is exact for both, else each on its own.
template <bool kPlain = false>
void FinishBothEars(EarRun& left, EarRun& right, const PlayData& data, float* mix, int both, int count) {
  if (both >= count || data.frames <= 0) return;
  const int64_t left_first = WalkStart(left, data.frames, both, count);
  const int64_t right_first = WalkStart(right, data.frames, both, count);
  if (left_first < 0 || right_first < 0) {
    Settled(left, data.samples, data.frames, both, count);
    Settled(right, data.samples, data.frames, both, count);
    return;
  }
  const int16_t* ls = data.samples + left_first * 2;
  const int16_t* rs = data.samples + right_first * 2;
  float* out = mix + both * 2;
  const int n = count - both;
  const bool lf = left.mix.keep != 0.0f, rf = right.mix.keep != 0.0f;
  if (lf && rf) {
    WalkBoth<true, true>(left, ls, right, rs, out, n);
  } else if (lf) {
    WalkBoth<true, false>(left, ls, right, rs, out, n);
  } else if (rf) {
    WalkBoth<false, true>(left, ls, right, rs, out, n);
  } else if (kPlain) {
    WalkBothUnfilteredPlain(left, ls, right, rs, out, n);
  } else {
    WalkBothUnfiltered(left, ls, right, rs, out, n);
  }
}

template <bool kPlain>
void MixBothEars(SoundTask& entry, const Listener& listener, float* mix, int count) {
  const PlayData data = DataOf(entry);
  EarRun left = StartEar(entry, listener, 0, mix);
  EarRun right = StartEar(entry, listener, 1, mix + 1);
  // The ears glide side by side, then each on its own; from the frame where
  // both have settled they walk side by side.
  const int together = GlideBoth(left, right, data.samples, data.frames, count);
  const int left_settled = Glide(left, data.samples, data.frames, together, count);
  const int right_settled = Glide(right, data.samples, data.frames, together, count);
  const int both = std::max(left_settled, right_settled);
  Settled(left, data.samples, data.frames, left_settled, both);
  Settled(right, data.samples, data.frames, right_settled, both);
  FinishBothEars<kPlain>(left, right, data, mix, both, count);
  FinishEar(left, entry.ears[0], count);
  FinishEar(right, entry.ears[1], count);
}

}  // namespace

void MixPositionalBothEars(SoundTask& entry, const Listener& listener, float* mix, int count) {
  MixBothEars<false>(entry, listener, mix, count);
}

void MixPositionalBothEarsPlain(SoundTask& entry, const Listener& listener, float* mix, int count) {
  MixBothEars<true>(entry, listener, mix, count);
}

void MixPositionalPair(SoundTask& first, SoundTask& second, const Listener& listener, float* mix, int count) {
  const PlayData data[2] = {DataOf(first), DataOf(second)};
  EarRun ears[4] = {StartEar(first, listener, 0, mix), StartEar(first, listener, 1, mix + 1),
                    StartEar(second, listener, 0, mix), StartEar(second, listener, 1, mix + 1)};
  // Up to the frame where all four ears have settled, the plays are mixed one
  // after the other, the first play's frames up to there before the second's.
  const int first_together = GlideBoth(ears[0], ears[1], data[0].samples, data[0].frames, count);
  const int first_left = Glide(ears[0], data[0].samples, data[0].frames, first_together, count);
  const int first_right = Glide(ears[1], data[0].samples, data[0].frames, first_together, count);
  const int all = std::max({first_left, first_right, GlideLength(ears[2], count), GlideLength(ears[3], count)});
  Settled(ears[0], data[0].samples, data[0].frames, first_left, all);
  Settled(ears[1], data[0].samples, data[0].frames, first_right, all);
  const int second_together = GlideBoth(ears[2], ears[3], data[1].samples, data[1].frames, count);
  const int second_left = Glide(ears[2], data[1].samples, data[1].frames, second_together, count);
  const int second_right = Glide(ears[3], data[1].samples, data[1].frames, second_together, count);
  Settled(ears[2], data[1].samples, data[1].frames, second_left, all);
  Settled(ears[3], data[1].samples, data[1].frames, second_right, all);
  if (all < count) {
    int64_t firsts[4] = {-1, -1, -1, -1};
    for (int e = 0; e < 4; ++e) {
      const PlayData& play = data[e / 2];
      if (play.frames > 0) firsts[e] = WalkStart(ears[e], play.frames, all, count);
    }
    int filtered = 0;
    for (int e = 0; e < 4; ++e) filtered |= (ears[e].mix.keep != 0.0f) << e;
    if (firsts[0] >= 0 && firsts[1] >= 0 && firsts[2] >= 0 && firsts[3] >= 0 && filtered != 0) {
      const int16_t* sources[4];
      for (int e = 0; e < 4; ++e) sources[e] = data[e / 2].samples + firsts[e] * 2;
      kPairWalks[size_t(filtered)](ears, sources, mix + all * 2, count - all);
    } else {
      // No filter chains to overlap (the unfiltered walk takes four frames at
      // a time), or an ear not walkable: one play after the other.
      FinishBothEars(ears[0], ears[1], data[0], mix, all, count);
      FinishBothEars(ears[2], ears[3], data[1], mix, all, count);
    }
  }
  FinishEar(ears[0], first.ears[0], count);
  FinishEar(ears[1], first.ears[1], count);
  FinishEar(ears[2], second.ears[0], count);
  FinishEar(ears[3], second.ears[1], count);
}

}  // namespace velkor
