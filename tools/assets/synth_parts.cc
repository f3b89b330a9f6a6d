/*
 * Adds short synthesised sounds into the caller's signal, starting at frame `at`. Each function
 * grows the target with silence when the sound would run past its end, then sums onto what is
 * there, so calls can overlap. Noise and crackle advance the caller's generator, so call order and
 * lengths decide the random values later sounds get.
 */
#include "tools/assets/synth_parts.h"

#include <cmath>

namespace nevrin::data {

void AddNoiseBurst(Signal& target, size_t at, Rng& rng, double attack_s, double decay_s, float amplitude,
                   Biquad filter) {
  const size_t attack = Frames(attack_s);
  // Seven decay times take the envelope down to exp(-7), about 0.0009, so the cut at the end is
  // close to silence.
  const size_t length = attack + Frames(decay_s * 7);
  if (target.size() < at + length) target.resize(at + length, 0.0f);
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double envelope =
        i < attack ? static_cast<double>(i) / attack : std::exp(-(t - attack_s) / decay_s);
    target[at + i] += filter.Process(rng.Noise()) * static_cast<float>(envelope) * amplitude;
  }
}

void AddBubble(Signal& target, size_t at, double frequency, double rise, double decay_s, float amplitude) {
  const size_t length = Frames(decay_s * 7);
  if (target.size() < at + length) target.resize(at + length, 0.0f);
  double phase = 0;
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Phase is accumulated because the pitch moves: 1000 Hz with a rise of 3 reaches 1300 Hz after
    // 0.1 s, where sin(2*pi*f(t)*t) would sweep twice as far.
    phase += 2 * kPi * frequency * (1 + rise * t) / kSampleRate;
    const double attack = std::min(1.0, t / 0.0008);
    target[at + i] += static_cast<float>(std::sin(phase) * std::exp(-t / decay_s) * attack) * amplitude;
  }
}

void AddThump(Signal& target, size_t at, double from_hz, double to_hz, double decay_s, float amplitude) {
  const size_t length = Frames(decay_s * 7);
  if (target.size() < at + length) target.resize(at + length, 0.0f);
  double phase = 0;
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Falls from 1 towards 0; going from 180 to 48 Hz with a decay of 0.09 s, the pitch is about
    // 97 Hz after 0.054 s.
    const double glide = std::exp(-t / (decay_s * 0.6));
    phase += 2 * kPi * (to_hz + (from_hz - to_hz) * glide) / kSampleRate;
    const double attack = std::min(1.0, t / 0.002);
    target[at + i] += static_cast<float>(std::sin(phase) * std::exp(-t / decay_s) * attack) * amplitude;
  }
}

void AddModes(Signal& target, size_t at, std::initializer_list<Mode> modes, float gain) {
  for (const Mode& mode : modes) {
    const size_t length = Frames(mode.decay_s * 7);
    if (target.size() < at + length) target.resize(at + length, 0.0f);
    const double step = 2 * kPi * mode.frequency / kSampleRate;
    for (size_t i = 0; i < length; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      target[at + i] += static_cast<float>(std::sin(step * i) * std::exp(-t / mode.decay_s)) * mode.amplitude * gain;
    }
  }
}

void AddCrackle(Signal& target, size_t at, Rng& rng, int count, double span_s, float amplitude) {
  const size_t span = Frames(span_s);
  // The extra frame keeps `at` itself a valid index when the span is zero frames.
  if (target.size() < at + span + 1) target.resize(at + span + 1, 0.0f);
  for (int i = 0; i < count; ++i) {
    const size_t where = at + static_cast<size_t>(rng.Unit() * span);
    target[where] += rng.Noise() * amplitude;
  }
}

}  // namespace nevrin::data
