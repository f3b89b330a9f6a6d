// The suit's pistol: the shot as heard from inside the helmet, with the
// corridor answering, and the spent case landing on concrete or in water.
#include <cmath>

#include "tools/assets/sound_effects.h"
#include "tools/assets/synth_parts.h"
#include "tools/datakit/reverb.h"

namespace nevrin::data {

StereoSignal MakeShot(int variation) {
  Rng rng(0x5407000ull + variation);
  Signal s;
  // Muzzle crack, body and the low boom in the chest.
  AddNoiseBurst(s, 0, rng, 0.0002, 0.0025, 1.0f, Biquad::HighPass(1800, 0.7));
  AddNoiseBurst(s, 0, rng, 0.0005, 0.018 * rng.Range(0.9, 1.2), 0.9f, Biquad::LowPass(3200, 0.7));
  AddNoiseBurst(s, Frames(0.002), rng, 0.002, 0.06, 0.35f, Biquad::LowPass(900, 0.8));
  AddThump(s, 0, 180 * rng.Range(0.9, 1.1), 48, 0.09, 0.9f);
  // The action cycling a moment later.
  AddModes(s, Frames(0.045 + rng.Range(0, 0.01)),
           {{2350, 0.008, 0.12f}, {3710, 0.006, 0.08f}, {5230, 0.004, 0.05f}}, 1.0f);
  AddNoiseBurst(s, Frames(0.045), rng, 0.0005, 0.006, 0.15f, Biquad::BandPass(2500, 1.0));
  for (float& x : s) x = SoftClip(x * 1.8f) / 1.4f;
  // Concrete corridor: early reflections, then a long dark tail.
  Signal early(s.size() + Frames(0.2), 0.0f);
  const double taps[] = {0.017, 0.029, 0.043, 0.061, 0.083};
  for (int i = 0; i < 5; ++i) MixInto(early, s, Frames(taps[i] * rng.Range(0.9, 1.1)), 0.35f / (i + 1));
  Biquad::LowPass(2500, 0.7).Run(early);
  MixInto(s, early, 0);
  StereoSignal out = Reverberate(s, {.room = 0.88, .damping = 0.45, .size = 1.3, .wet = 0.55}, 1.6);
  FadeEdges(out, 0, 0.4);
  NormalizePeak(out, kShotPeak);
  return out;
}

Signal MakeCasing(int variation) {
  Rng rng(0xCA5E000ull + variation);
  Signal s;
  // A brass case bounces a few times, each bounce lower and sooner.
  const double f = rng.Range(3600, 4600);
  double when = 0.0, gap = rng.Range(0.09, 0.14);
  float strength = 1.0f;
  const int bounces = rng.Int(3, 5);
  for (int i = 0; i < bounces; ++i) {
    const double detune = rng.Range(0.98, 1.02);
    AddModes(s, Frames(when),
             {{f * detune, 0.05, 0.5f}, {f * 2.32 * detune, 0.03, 0.3f}, {f * 3.87 * detune, 0.02, 0.18f},
              {f * 0.61 * detune, 0.025, 0.15f}},
             strength);
    AddNoiseBurst(s, Frames(when), rng, 0.0002, 0.002, 0.3f * strength, Biquad::HighPass(3000, 0.7));
    when += gap;
    gap *= rng.Range(0.5, 0.7);
    strength *= static_cast<float>(rng.Range(0.45, 0.65));
  }
  // A last short roll.
  AddCrackle(s, Frames(when), rng, 30, 0.12, 0.05f);
  Biquad::HighPass(400, 0.7).Run(s);
  FadeEdges(s, 0, 0.05);
  NormalizePeak(s, kCasingPeak);
  return s;
}

Signal MakeCasingInWater(int variation) {
  Rng rng(0xCA5E100ull + variation);
  Signal s;
  AddNoiseBurst(s, 0, rng, 0.0005, 0.01, 0.3f, Biquad::BandPass(rng.Range(2000, 3000), 1.2));
  AddBubble(s, Frames(0.003), rng.Range(900, 1300), rng.Range(2.0, 5.0), 0.015, 0.8f);
  for (int i = 0; i < 4; ++i) {
    AddBubble(s, Frames(rng.Range(0.01, 0.08)), rng.Range(1500, 2600), rng.Range(1.0, 3.0), 0.006,
              static_cast<float>(rng.Range(0.1, 0.3)));
  }
  FadeEdges(s, 0, 0.03);
  NormalizePeak(s, kCasingPeak * 0.8f);
  return s;
}

}  // namespace nevrin::data
