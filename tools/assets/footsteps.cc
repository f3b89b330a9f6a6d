// Footsteps of a heavy sealed suit: boot heel and toe on concrete, then the
// same foot on a wet floor, in shallow water and wading in deep water.
#include <cmath>

#include "tools/assets/sound_effects.h"
#include "tools/assets/synth_parts.h"

namespace nevrin::data {
namespace {

// Heel strike and toe roll on hard floor.
void AddBootOnFloor(Signal& s, Rng& rng, double weight, double brightness) {
  const size_t heel = Frames(0.004 + rng.Range(0, 0.006));
  AddThump(s, heel, 140 * brightness, 70, 0.028 * weight, 0.9f);
  AddNoiseBurst(s, heel, rng, 0.0008, 0.012, 0.8f, Biquad::LowPass(2400 * brightness, 0.8));
  AddNoiseBurst(s, heel, rng, 0.0003, 0.004, 0.35f, Biquad::BandPass(4200 * brightness, 1.2));
  AddCrackle(s, heel, rng, 14, 0.03, 0.25f);
  // Toe: a little later, softer and grittier.
  const size_t toe = heel + Frames(rng.Range(0.055, 0.095));
  AddThump(s, toe, 110 * brightness, 60, 0.02 * weight, 0.35f);
  AddNoiseBurst(s, toe, rng, 0.004, 0.03, 0.3f, Biquad::BandPass(1500 * brightness, 0.7));
  AddCrackle(s, toe, rng, 10, 0.05, 0.12f);
}

void AddSplat(Signal& s, Rng& rng, size_t at, double size) {
  AddNoiseBurst(s, at, rng, 0.002, 0.025 * size, 0.55f, Biquad::BandPass(rng.Range(700, 1100), 1.4));
  const int drops = rng.Int(3, 6);
  for (int i = 0; i < drops; ++i) {
    AddBubble(s, at + Frames(rng.Range(0.005, 0.09 * size)), rng.Range(1400, 3200), rng.Range(1.5, 4.0),
              rng.Range(0.004, 0.01), static_cast<float>(rng.Range(0.05, 0.14)));
  }
}

void AddSplash(Signal& s, Rng& rng, size_t at, double depth) {
  // Body of water pushed aside: a broad noise swell, darker when deeper.
  AddNoiseBurst(s, at, rng, 0.01 + 0.05 * depth, 0.06 + 0.12 * depth, 0.6f,
                Biquad::LowPass(rng.Range(2600, 3600) - 1400 * depth, 0.9));
  AddNoiseBurst(s, at + Frames(0.01), rng, 0.004, 0.03, 0.3f, Biquad::BandPass(rng.Range(2500, 4000), 1.0));
  // Bubbles and drops falling back.
  const int bubbles = rng.Int(6, 10) + static_cast<int>(6 * depth);
  for (int i = 0; i < bubbles; ++i) {
    const double low = 500 - 250 * depth, high = 1700 - 700 * depth;
    AddBubble(s, at + Frames(rng.Range(0.01, 0.12 + 0.25 * depth)), rng.Range(low, high), rng.Range(0.8, 3.0),
              rng.Range(0.006, 0.02), static_cast<float>(rng.Range(0.04, 0.16)));
  }
  // Slosh of the water against the leg.
  AddThump(s, at + Frames(0.02), 180 - 60 * depth, 90, 0.05 + 0.08 * depth, static_cast<float>(0.25 + 0.2 * depth));
}

}  // namespace

Signal MakeFootstep(Surface surface, int variation) {
  Rng rng(0xF0075000ull + static_cast<uint64_t>(surface) * 1000 + variation);
  Signal s;
  const double weight = rng.Range(0.85, 1.2), brightness = rng.Range(0.85, 1.15);
  switch (surface) {
    case Surface::kConcrete:
      AddBootOnFloor(s, rng, weight, brightness);
      break;
    case Surface::kWetFloor:
      AddBootOnFloor(s, rng, weight, brightness * 0.9);
      AddSplat(s, rng, Frames(0.006), rng.Range(0.8, 1.2));
      break;
    case Surface::kShallowWater:
      AddBootOnFloor(s, rng, weight * 0.8, brightness * 0.7);
      AddSplash(s, rng, Frames(0.0), 0.15 * rng.Range(0.7, 1.3));
      break;
    case Surface::kDeepWater:
      // Wading: the leg comes through the water before the foot lands.
      AddSplash(s, rng, 0, 0.8 * rng.Range(0.85, 1.15));
      AddThump(s, Frames(0.16), 90, 50, 0.05, 0.35f);
      break;
  }
  // A touch of the corridor around the step.
  const Signal dry = s;
  Biquad tone = Biquad::LowPass(4000, 0.7);
  Signal room(dry.size() + Frames(0.12), 0.0f);
  for (int tap = 1; tap <= 3; ++tap) MixInto(room, dry, Frames(0.011 * tap + 0.004 * (tap % 2)), 0.14f / tap);
  tone.Run(room);
  MixInto(s, room, 0, 1.0f);
  Biquad::HighPass(35, 0.7).Run(s);
  FadeEdges(s, 0.0005, 0.05);
  NormalizePeak(s, kFootstepPeak);
  return s;
}

}  // namespace nevrin::data
