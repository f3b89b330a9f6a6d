// The two-ear positional model: gains, filters and delays per ear.
#include "engine/sound/positional.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/simd.h"

#if VELKOR_HAS_SSE2
#include <emmintrin.h>
#endif

#include "engine/sound/positional_kernels.h"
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

// Frames [k, end) with the delay settled, each index from the double
// expression: the index then only depends on the time and never falls.
void SettledExact(EarRun& ear, const int16_t* samples, int64_t frames, int k, int end) {
  if (k >= end || frames <= 0) return;
  const double last = double(frames);
  const float a = ear.mix.a, keep = ear.mix.keep, gain = ear.mix.gain;
  float* channel = ear.channel;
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

void MixPositional(SoundTask& entry, const Listener& listener, int ear_index, float* channel, int count) {
  const PlayData data = DataOf(entry);
  EarRun ear = StartEar(entry, listener, ear_index, channel);
  const int settled = Glide(ear, data.samples, data.frames, 0, count);
  SettledExact(ear, data.samples, data.frames, settled, count);
  FinishEar(ear, entry.ears[ear_index], count);
}

void MixPositionalBothEarsPlain(SoundTask& entry, const Listener& listener, float* mix, int count) {
  MixPositional(entry, listener, 0, mix, count);
  MixPositional(entry, listener, 1, mix + 1, count);
}

void MixPositionalRunPlain(SoundTask* const* plays, int n, const Listener& listener, float* mix, int count) {
  for (int p = 0; p < n; ++p) MixPositionalBothEarsPlain(*plays[p], listener, mix, count);
}

#if VELKOR_HAS_SSE2

namespace {

// The frame Glide would return from frame 0, without mixing anything.
int GlideLength(const EarRun& ear, int count) {
  const double target = ear.mix.target;
  double delay = ear.delay;
  int k = 0;
  for (; k < count && delay != target; ++k) StepDelay(target, delay);
  return k;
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

// Two plays' ears in the lanes of a vector: first left, first right, second
// left, second right.
struct QuadMix {
  __m128 a, keep, gain;
};

// Four stereo frames from `source`: their left samples as floats.
inline __m128 LeftSamples(const int16_t* source) {
  const __m128i frames = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
  // Each frame's left sample times one plus its right sample times zero.
  return _mm_cvtepi32_ps(_mm_madd_epi16(frames, _mm_set1_epi32(1)));
}

// One frame of a quad gathered sample by sample (the tail of a walk).
inline __m128 QuadFrame(const int16_t* const* sources, int m) {
  return _mm_setr_ps(sources[0][m * 2], sources[1][m * 2], sources[2][m * 2], sources[3][m * 2]);
}

// The quads' ears over n frames, each ear reading consecutive source frames
// from its own start. Every lane runs the one-pole filter (an unfiltered
// ear's a = 1 and keep = 0 give the sample itself), and per float of the mix
// the plays' products are added in the plays' order. With kLastHalf the last
// quad holds one play: its second half is neither read nor added.
template <int kQuads, bool kLastHalf>
void WalkQuads(const int16_t* const* sources, const QuadMix* quads, float* filters, float* mix, int n) {
  __m128 f[kQuads];
  for (int q = 0; q < kQuads; ++q) f[q] = _mm_loadu_ps(filters + q * 4);
  int m = 0;
  for (; m + 4 <= n; m += 4) {
    __m128 low = _mm_loadu_ps(mix + m * 2), high = _mm_loadu_ps(mix + m * 2 + 4);
    // Unrolled, so that the filters stay in registers and the quads' chains
    // overlap.
#pragma GCC unroll 4
    for (int q = 0; q < kQuads; ++q) {
      const bool half = kLastHalf && q == kQuads - 1;
      const int16_t* const* s = sources + q * 4;
      __m128 e0 = LeftSamples(s[0] + m * 2), e1 = LeftSamples(s[1] + m * 2);
      __m128 e2 = half ? _mm_setzero_ps() : LeftSamples(s[2] + m * 2);
      __m128 e3 = half ? _mm_setzero_ps() : LeftSamples(s[3] + m * 2);
      _MM_TRANSPOSE4_PS(e0, e1, e2, e3);  // now one frame per vector
      const QuadMix& mq = quads[q];
      f[q] = _mm_add_ps(_mm_mul_ps(e0, mq.a), _mm_mul_ps(f[q], mq.keep));
      const __m128 p0 = _mm_mul_ps(f[q], mq.gain);
      f[q] = _mm_add_ps(_mm_mul_ps(e1, mq.a), _mm_mul_ps(f[q], mq.keep));
      const __m128 p1 = _mm_mul_ps(f[q], mq.gain);
      f[q] = _mm_add_ps(_mm_mul_ps(e2, mq.a), _mm_mul_ps(f[q], mq.keep));
      const __m128 p2 = _mm_mul_ps(f[q], mq.gain);
      f[q] = _mm_add_ps(_mm_mul_ps(e3, mq.a), _mm_mul_ps(f[q], mq.keep));
      const __m128 p3 = _mm_mul_ps(f[q], mq.gain);
      low = _mm_add_ps(low, _mm_movelh_ps(p0, p1));
      high = _mm_add_ps(high, _mm_movelh_ps(p2, p3));
      if (!half) {
        low = _mm_add_ps(low, _mm_movehl_ps(p1, p0));
        high = _mm_add_ps(high, _mm_movehl_ps(p3, p2));
      }
    }
    _mm_storeu_ps(mix + m * 2, low);
    _mm_storeu_ps(mix + m * 2 + 4, high);
  }
  for (; m < n; ++m) {
    float* out = mix + m * 2;
    __m128 pair = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(out)));
#pragma GCC unroll 4
    for (int q = 0; q < kQuads; ++q) {
      const bool half = kLastHalf && q == kQuads - 1;
      const int16_t* const* s = sources + q * 4;
      const __m128 frame = half ? _mm_setr_ps(s[0][m * 2], s[1][m * 2], 0, 0) : QuadFrame(s, m);
      f[q] = _mm_add_ps(_mm_mul_ps(frame, quads[q].a), _mm_mul_ps(f[q], quads[q].keep));
      const __m128 product = _mm_mul_ps(f[q], quads[q].gain);
      pair = _mm_add_ps(pair, product);
      if (!half) pair = _mm_add_ps(pair, _mm_movehl_ps(product, product));
    }
    _mm_store_sd(reinterpret_cast<double*>(out), _mm_castps_pd(pair));
  }
  for (int q = 0; q < kQuads; ++q) _mm_storeu_ps(filters + q * 4, f[q]);
}

using QuadWalk = void (*)(const int16_t* const* sources, const QuadMix* quads, float* filters, float* mix, int n);

// By plays walked together, 1 to kPositionalRunPlays.
constexpr QuadWalk kQuadWalks[kPositionalRunPlays] = {
    WalkQuads<1, true>, WalkQuads<1, false>, WalkQuads<2, true>, WalkQuads<2, false>,
    WalkQuads<3, true>, WalkQuads<3, false>, WalkQuads<4, true>, WalkQuads<4, false>,
};

// Plays of a run whose ears all walk from the same frame, gathered until
// they are walked together.
class WalkBatch {
 public:
  void Add(EarRun* ears, const int16_t* left_source, const int16_t* right_source) {
    ears_[plays_] = ears;
    sources_[plays_ * 2] = left_source;
    sources_[plays_ * 2 + 1] = right_source;
    ++plays_;
  }

  // Walks the gathered plays over n frames into mix and starts a new batch.
  void Walk(float* mix, int n) {
    if (plays_ == 0) return;
    QuadMix quads[kPositionalRunPlays / 2];
    alignas(16) float filters[kPositionalRunPlays * 2] = {};
    float a[kPositionalRunPlays * 2] = {}, keep[kPositionalRunPlays * 2] = {}, gain[kPositionalRunPlays * 2] = {};
    for (int p = 0; p < plays_; ++p) {
      for (int e = 0; e < 2; ++e) {
        const EarRun& ear = ears_[p][e];
        a[p * 2 + e] = ear.mix.a;
        keep[p * 2 + e] = ear.mix.keep;
        gain[p * 2 + e] = ear.mix.gain;
        filters[p * 2 + e] = ear.filter;
      }
    }
    for (int p = plays_; p < (plays_ + 1) / 2 * 2; ++p) sources_[p * 2] = sources_[p * 2 + 1] = sources_[0];
    for (int q = 0; q * 2 < plays_; ++q) {
      quads[q] = {_mm_loadu_ps(a + q * 4), _mm_loadu_ps(keep + q * 4), _mm_loadu_ps(gain + q * 4)};
    }
    kQuadWalks[plays_ - 1](sources_, quads, filters, mix, n);
    for (int p = 0; p < plays_; ++p) {
      ears_[p][0].filter = filters[p * 2];
      ears_[p][1].filter = filters[p * 2 + 1];
    }
    plays_ = 0;
  }

 private:
  int plays_ = 0;
  EarRun* ears_[kPositionalRunPlays];
  const int16_t* sources_[kPositionalRunPlays * 2];
};

}  // namespace

void MixPositionalRunWalked(SoundTask* const* plays, int n, const Listener& listener, float* mix, int count) {
  PlayData data[kPositionalRunPlays];
  EarRun ears[kPositionalRunPlays][2];
  // The walk starts where every ear of the run has settled; up to there each
  // play is mixed in turn, frame by frame.
  int walk = 0;
  for (int p = 0; p < n; ++p) {
    data[p] = DataOf(*plays[p]);
    for (int e = 0; e < 2; ++e) {
      ears[p][e] = StartEar(*plays[p], listener, e, mix + e);
      walk = std::max(walk, GlideLength(ears[p][e], count));
    }
  }
  for (int p = 0; p < n; ++p) {
    for (EarRun& ear : ears[p]) {
      const int settled = Glide(ear, data[p].samples, data[p].frames, 0, walk);
      SettledExact(ear, data[p].samples, data[p].frames, settled, walk);
    }
  }
  // From there the plays walk side by side; a play whose walk would not be
  // exact (or leave its data) is mixed frame by frame between the batches
  // before and after it, so that every float still gets the plays in order.
  if (walk < count) {
    WalkBatch batch;
    for (int p = 0; p < n; ++p) {
      const PlayData& play = data[p];
      if (play.frames <= 0) continue;  // nothing to add
      const int64_t left = WalkStart(ears[p][0], play.frames, walk, count);
      const int64_t right = WalkStart(ears[p][1], play.frames, walk, count);
      if (left >= 0 && right >= 0) {
        batch.Add(ears[p], play.samples + left * 2, play.samples + right * 2);
      } else {
        batch.Walk(mix + walk * 2, count - walk);
        for (EarRun& ear : ears[p]) SettledExact(ear, play.samples, play.frames, walk, count);
      }
    }
    batch.Walk(mix + walk * 2, count - walk);
  }
  for (int p = 0; p < n; ++p) {
    for (int e = 0; e < 2; ++e) FinishEar(ears[p][e], plays[p]->ears[e], count);
  }
}

PositionalRunMix MixerPositionalRunMix() { return MixPositionalRunWalked; }

#else

void MixPositionalRunWalked(SoundTask* const* plays, int n, const Listener& listener, float* mix, int count) {
  MixPositionalRunPlain(plays, n, listener, mix, count);
}

PositionalRunMix MixerPositionalRunMix() { return MixPositionalRunPlain; }

#endif

void MixPositionalBothEars(SoundTask& entry, const Listener& listener, float* mix, int count) {
  SoundTask* const plays[] = {&entry};
  MixerPositionalRunMix()(plays, 1, listener, mix, count);
}

void MixPositionalPair(SoundTask& first, SoundTask& second, const Listener& listener, float* mix, int count) {
  SoundTask* const plays[] = {&first, &second};
  MixerPositionalRunMix()(plays, 2, listener, mix, count);
}

}  // namespace velkor
