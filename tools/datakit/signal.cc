/*
 * Turns a frequency, Q and gain into normalised filter coefficients, and works on whole float
 * vectors for level, mixing, fades, loops, resampling and 16-bit output. Only the filter objects
 * carry state from sample to sample; the free functions keep none. Durations go through Frames, so
 * they assume kSampleRate. Stereo fades and loops run the mono version on each channel, while
 * stereo peak normalisation and PCM conversion consider both channels together.
 */
#include "tools/datakit/signal.h"

#include <algorithm>
#include <cmath>

namespace nevrin::data {

// Dividing by a0 makes the leading feedback coefficient 1, which Process relies on because it has
// no a0 term. So a0 must not be zero, and the returned filter starts with silent history.
Biquad Biquad::FromCoefficients(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0_ = b0 / a0;
  f.b1_ = b1 / a0;
  f.b2_ = b2 / a0;
  f.a1_ = a1 / a0;
  f.a2_ = a2 / a0;
  return f;
}

Biquad Biquad::LowPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  // At 0 Hz both coefficient sums are 2 - 2c, so the gain there is 1.
  return FromCoefficients((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::HighPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return FromCoefficients((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::BandPass(double frequency, double q) {
  const double w = 2 * kPi * frequency / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return FromCoefficients(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::Peak(double frequency, double q, double gain_db) {
  // The divisor is 40, not 20, because a multiplies alpha on top and divides it below, so the
  // centre gain is a squared. For +6 dB, a is about 1.413 and the gain about 1.995.
  const double a = std::pow(10.0, gain_db / 40), w = 2 * kPi * frequency / kSampleRate;
  const double c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return FromCoefficients(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

OnePole::OnePole(double frequency)
    : a_(static_cast<float>(1.0 - std::exp(-2 * kPi * frequency / kSampleRate))) {}

float PeakOf(const Signal& signal) {
  float peak = 0;
  for (float s : signal) peak = std::max(peak, std::fabs(s));
  return peak;
}

void Scale(Signal& signal, float gain) {
  for (float& s : signal) s *= gain;
}

void NormalizePeak(Signal& signal, float peak) {
  const float current = PeakOf(signal);
  // Silence is left as it is, since dividing by a zero peak would fill it with NaNs.
  if (current > 0) Scale(signal, peak / current);
}

void MixInto(Signal& target, const Signal& source, size_t at, float gain) {
  // Growing comes first, so the loop stays in bounds. Mixing 3 frames at 5 into a 2-frame target
  // makes 8 frames, with 2 to 4 silent.
  if (target.size() < at + source.size()) target.resize(at + source.size(), 0.0f);
  for (size_t i = 0; i < source.size(); ++i) target[at + i] += source[i] * gain;
}

void FadeEdges(Signal& signal, double fade_in_seconds, double fade_out_seconds) {
  const size_t n = signal.size();
  const size_t in = std::min(n, Frames(fade_in_seconds));
  const size_t out = std::min(n, Frames(fade_out_seconds));
  // A 4-frame fade uses gains 0, 0.25, 0.5 and 0.75. A zero-length fade skips the loop and its
  // division, and fades that overlap multiply together.
  for (size_t i = 0; i < in; ++i) signal[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out; ++i) signal[n - 1 - i] *= static_cast<float>(i) / out;
}

void FadeEdges(StereoSignal& signal, double fade_in_seconds, double fade_out_seconds) {
  FadeEdges(signal.left, fade_in_seconds, fade_out_seconds);
  FadeEdges(signal.right, fade_in_seconds, fade_out_seconds);
}

void NormalizePeak(StereoSignal& signal, float peak) {
  // One gain from the louder channel keeps the stereo balance.
  const float current = std::max(PeakOf(signal.left), PeakOf(signal.right));
  if (current <= 0) return;
  Scale(signal.left, peak / current);
  Scale(signal.right, peak / current);
}

Signal MakeLoop(const Signal& signal, double crossfade_seconds) {
  // Capping the fade at half the signal keeps the blended start and the folded tail from
  // overlapping. With 10 frames and a fade of 4, the loop has 6 frames and frames 6 to 9 blend
  // into 0 to 3.
  const size_t fade = std::min(Frames(crossfade_seconds), signal.size() / 2);
  const size_t length = signal.size() - fade;
  Signal loop(signal.begin(), signal.begin() + length);
  // The tail that would follow the loop's end is laid over its start.
  for (size_t i = 0; i < fade; ++i) {
    // The half-frame offset makes the two curves mirror each other.
    const double t = (i + 0.5) / fade;
    const float rise = static_cast<float>(std::sin(t * kPi / 2));
    const float fall = static_cast<float>(std::cos(t * kPi / 2));
    loop[i] = loop[i] * rise + signal[length + i] * fall;
  }
  return loop;
}

StereoSignal MakeLoop(const StereoSignal& signal, double crossfade_seconds) {
  return {MakeLoop(signal.left, crossfade_seconds), MakeLoop(signal.right, crossfade_seconds)};
}

Signal Resample(const Signal& signal, int from_rate, int to_rate) {
  if (signal.empty() || from_rate == to_rate) return signal;
  const size_t out_size = static_cast<size_t>(static_cast<double>(signal.size()) * to_rate / from_rate);
  Signal out(out_size);
  const double step = static_cast<double>(from_rate) / to_rate;
  for (size_t i = 0; i < out_size; ++i) {
    const double position = i * step;
    const size_t k = static_cast<size_t>(position);
    const float t = static_cast<float>(position - k);
    const float a = signal[std::min(k, signal.size() - 1)];
    // The last input frame has no successor, so it is held. Doubling 100 frames puts output 199 at
    // position 99.5, where both neighbours are frame 99.
    const float b = signal[std::min(k + 1, signal.size() - 1)];
    out[i] = a + (b - a) * t;
  }
  return out;
}

float SoftClip(float x) { return std::tanh(x); }

static int16_t ToSample(float s) {
  const float scaled = std::round(s * 32767.0f);
  // Clamping must precede the cast, as an out-of-range float has no defined int16_t value.
  return static_cast<int16_t>(std::clamp(scaled, -32767.0f, 32767.0f));
}

std::vector<int16_t> ToPcm16(const Signal& signal) {
  std::vector<int16_t> out(signal.size());
  for (size_t i = 0; i < signal.size(); ++i) out[i] = ToSample(signal[i]);
  return out;
}

std::vector<int16_t> ToPcm16(const StereoSignal& signal) {
  // The shorter channel sets the length; extra frames in the other are dropped.
  const size_t n = std::min(signal.left.size(), signal.right.size());
  std::vector<int16_t> out(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = ToSample(signal.left[i]);
    out[2 * i + 1] = ToSample(signal.right[i]);
  }
  return out;
}

}  // namespace nevrin::data
