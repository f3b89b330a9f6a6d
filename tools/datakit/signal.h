// Float signals at 44100 Hz and the small set of filters and level tools the
// sound generators share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nevrin::data {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;

struct StereoSignal {
  Signal left;
  Signal right;
};

inline size_t Frames(double seconds) { return static_cast<size_t>(seconds * kSampleRate + 0.5); }

// RBJ biquad: one channel, direct form I.
class Biquad {
 public:
  static Biquad LowPass(double frequency, double q);
  static Biquad HighPass(double frequency, double q);
  static Biquad BandPass(double frequency, double q);  // 0 dB peak gain
  static Biquad Peak(double frequency, double q, double gain_db);

  float Process(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }
  // Takes another filter's response and keeps this one's state, so a filter
  // can sweep without clicks.
  void Retune(const Biquad& other) {
    b0_ = other.b0_;
    b1_ = other.b1_;
    b2_ = other.b2_;
    a1_ = other.a1_;
    a2_ = other.a2_;
  }
  void Run(Signal& signal) {
    for (float& s : signal) s = Process(s);
  }

 private:
  static Biquad FromCoefficients(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low pass, cheap and free of ringing (for envelopes and rumble).
class OnePole {
 public:
  explicit OnePole(double frequency);
  float Process(float x) {
    y_ += a_ * (x - y_);
    return y_;
  }

 private:
  float a_;
  float y_ = 0;
};

float PeakOf(const Signal& signal);
void Scale(Signal& signal, float gain);
// Scales so the largest magnitude is `peak` (in full-scale units, 1 = 32767).
void NormalizePeak(Signal& signal, float peak);
void FadeEdges(StereoSignal& signal, double fade_in_seconds, double fade_out_seconds);
// Scales both channels alike so the louder one peaks at `peak`.
void NormalizePeak(StereoSignal& signal, float peak);
// Mixes `source` into `target` from frame `at`, growing the target as needed.
void MixInto(Signal& target, const Signal& source, size_t at, float gain = 1.0f);
// Linear fades at both ends.
void FadeEdges(Signal& signal, double fade_in_seconds, double fade_out_seconds);
// Folds the last `crossfade_seconds` over the start with an equal-power fade,
// so the result repeats without a seam.
Signal MakeLoop(const Signal& signal, double crossfade_seconds);
StereoSignal MakeLoop(const StereoSignal& signal, double crossfade_seconds);
// Linear-interpolation resampling; filter before or after as needed.
Signal Resample(const Signal& signal, int from_rate, int to_rate);
// Soft saturation, unity gain for small signals.
float SoftClip(float x);

// 16-bit samples; values beyond full scale are clamped.
std::vector<int16_t> ToPcm16(const Signal& signal);
std::vector<int16_t> ToPcm16(const StereoSignal& signal);  // interleaved

}  // namespace nevrin::data
