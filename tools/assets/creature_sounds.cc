// The creature: a wet, rasping growl from a large throat, and its death.
#include <algorithm>
#include <cmath>

#include "tools/assets/sound_effects.h"
#include "tools/assets/synth_parts.h"

namespace nevrin::data {
namespace {

// Synthesises the creature's growl and death cry from filtered pulses and noise. Vocalise turns a
// Voice into a soft-clipped signal, ShapeBreaths makes it swell and fade, and the two public
// makers add clicks, thumps or bubbles on top. They normalise last, so the peak level holds
// whatever was mixed, filtered or faded before. One Rng, seeded from the variation, runs through
// all the steps, so adding or moving a draw changes what comes after it.
struct Voice {
  double seconds;
  double pitch_start, pitch_end;  // Hz of the vocal folds
  double roughness;               // depth of the irregular pulsing
  double formant_shift;           // throat size
};

// A pulse train with jitter through throat formants, plus breath noise.
Signal Vocalise(const Voice& v, Rng& rng) {
  const size_t n = Frames(v.seconds);
  Signal source(n), breath(n);
  double phase = 0, jitter = 0, flutter = 0;
  OnePole smooth_jitter(8), smooth_flutter(28);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    jitter = smooth_jitter.Process(rng.Noise() * 4.0f);
    flutter = smooth_flutter.Process(rng.Noise() * 6.0f);
    const double pitch = (v.pitch_start + (v.pitch_end - v.pitch_start) * t) * (1 + 0.06 * jitter);
    // Phase counts cycles and is accumulated, because the pitch changes from frame to frame.
    phase += pitch / kSampleRate;
    // Wraps phase into 0 to 1 for the pulse, which goes from -1 at 0 up to 1 at 0.7 and back to -1
    // at 1, so the wrap makes no jump.
    phase -= std::floor(phase);
    // Sawtooth-like glottal pulse, softened.
    const double pulse = (phase < 0.7 ? phase / 0.7 : (1 - phase) / 0.3) * 2 - 1;
    const double rasp = 1 + v.roughness * flutter;
    source[i] = static_cast<float>(pulse * rasp);
    breath[i] = rng.Noise();
  }
  Signal out(n, 0.0f);
  // Each row holds a centre frequency, the filter's second parameter and a gain. The bands filter
  // the same source side by side and are summed; a formant_shift of 0.7 moves 520 Hz to 364 Hz.
  const double formants[][3] = {{520, 6, 1.0}, {880, 7, 0.7}, {2300, 9, 0.25}, {3300, 10, 0.1}};
  for (const auto& f : formants) {
    Biquad band = Biquad::BandPass(f[0] * v.formant_shift, f[1]);
    for (size_t i = 0; i < n; ++i) out[i] += band.Process(source[i]) * static_cast<float>(f[2]);
  }
  Biquad breath_band = Biquad::BandPass(1200 * v.formant_shift, 1.2);
  Biquad low = Biquad::LowPass(180, 0.9);
  for (size_t i = 0; i < n; ++i) {
    out[i] += breath_band.Process(breath[i]) * 0.35f + low.Process(source[i]) * 0.6f;
    out[i] = SoftClip(out[i] * 2.2f);
  }
  return out;
}

// Swells and fades the voice in uneven breaths.
void ShapeBreaths(Signal& s, Rng& rng, int breaths) {
  const size_t n = s.size();
  // One peak per breath, so breaths must be at least 1.
  std::vector<double> peaks(breaths);
  for (double& p : peaks) p = rng.Range(0.55, 1.0);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n * breaths;
    // The whole part of t picks the breath: with 2 breaths, the frame at three quarters has t =
    // 1.5, halfway through breath 1.
    const int k = std::min(static_cast<int>(t), breaths - 1);
    const double local = t - k;
    // The envelope is zero at both ends of a breath, so neighbours with different peaks join
    // without a step. The power 0.6 puts the top early, at about 0.31 of the breath.
    const double env = std::sin(kPi * std::pow(local, 0.6)) * peaks[k];
    s[i] *= static_cast<float>(std::max(0.0, env));
  }
}

}  // namespace

Signal MakeGrowl(int variation) {
  Rng rng(0x6E0A1000ull + variation);
  const double seconds = 1.3 + 0.45 * variation + rng.Range(0, 0.2);
  // Braced initialisers are evaluated left to right, which fixes the order of these draws.
  Voice v{seconds, rng.Range(62, 80), rng.Range(48, 66), rng.Range(0.5, 0.9), rng.Range(0.8, 1.05)};
  Signal s = Vocalise(v, rng);
  // Variations 0, 1 and 2 get 1, 2 and 3 breaths; 3 starts again at 1.
  ShapeBreaths(s, rng, 1 + variation % 3);
  // Wet clicks in the throat.
  AddCrackle(s, 0, rng, 40 + 20 * variation, seconds * 0.9, 0.08f);
  Biquad::HighPass(40, 0.7).Run(s);
  FadeEdges(s, 0.04, 0.15);
  NormalizePeak(s, kGrowlPeak);
  return s;
}

Signal MakeMonsterDeath(int variation) {
  Rng rng(0xDEAD000ull + variation);
  const double seconds = rng.Range(1.1, 1.6);
  // A shriek that collapses into a gurgle.
  Voice shriek{seconds * 0.55, rng.Range(260, 340), rng.Range(110, 150), 1.2, rng.Range(1.4, 1.8)};
  Voice gurgle{seconds * 0.6, rng.Range(90, 110), rng.Range(38, 50), 1.6, rng.Range(0.7, 0.9)};
  Signal s = Vocalise(shriek, rng);
  FadeEdges(s, 0.01, 0.12);
  Signal tail = Vocalise(gurgle, rng);
  ShapeBreaths(tail, rng, 2);
  // The gurgle enters at 0.42 of the length while the shriek lasts until 0.55, so the two overlap.
  MixInto(s, tail, Frames(seconds * 0.42), 0.8f);
  // Wet impact of the body and blood bubbles.
  AddNoiseBurst(s, 0, rng, 0.001, 0.03, 0.6f, Biquad::BandPass(900, 0.9));
  const size_t fall = Frames(seconds * 0.85);
  AddThump(s, fall, 120, 45, 0.08, 1.0f);
  AddNoiseBurst(s, fall, rng, 0.002, 0.05, 0.5f, Biquad::LowPass(1200, 0.8));
  for (int i = 0; i < 12; ++i) {
    AddBubble(s, Frames(rng.Range(seconds * 0.4, seconds)), rng.Range(250, 700), rng.Range(0.5, 2.0),
              rng.Range(0.01, 0.03), 0.12f);
  }
  Biquad::HighPass(40, 0.7).Run(s);
  FadeEdges(s, 0.002, 0.1);
  NormalizePeak(s, kDeathPeak);
  return s;
}

}  // namespace nevrin::data
