// The storey's fixed sound sources. Each is made a little longer than its
// loop and folded over itself, so it repeats without a seam.
#include <cmath>

#include "tools/assets/sound_effects.h"
#include "tools/assets/synth_parts.h"

namespace nevrin::data {
namespace {

constexpr double kCrossfade = 0.6;
// Ambient sources play at volume 2 to 4 under a master of 0.7.
constexpr float kAmbientPeak = 0.17f;

Signal FilteredNoise(Rng& rng, size_t n, Biquad filter) {
  Signal s(n);
  for (float& x : s) x = filter.Process(rng.Noise());
  return s;
}

// Mains hum and a failing fluorescent tube in the lift hall.
Signal Hum(Rng& rng, double seconds) {
  const size_t n = Frames(seconds);
  Signal s(n, 0.0f);
  OnePole flicker(3);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double v = 0;
    for (int h = 1; h <= 9; ++h) v += std::sin(2 * kPi * 50 * h * t + h * 0.7) / (h * (h % 2 ? 1.0 : 2.0));
    const float wobble = flicker.Process(rng.Noise() * 3.0f);
    s[i] = static_cast<float>(v * (0.8 + 0.2 * wobble));
  }
  Signal buzz = FilteredNoise(rng, n, Biquad::BandPass(3100, 3));
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    s[i] += buzz[i] * static_cast<float>(0.6 * (0.5 + 0.5 * std::sin(2 * kPi * 100 * t)));
  }
  // The tube ticks now and then.
  for (int i = 0; i < 5; ++i) AddCrackle(s, Frames(rng.Range(0.5, seconds - 1)), rng, 8, 0.05, 0.8f);
  return s;
}

// A ventilation fan in a duct: broadband air plus the blade tone.
Signal Ventilation(Rng& rng, double seconds, double blade_hz) {
  const size_t n = Frames(seconds);
  Signal s = FilteredNoise(rng, n, Biquad::LowPass(900, 0.7));
  Signal hiss = FilteredNoise(rng, n, Biquad::BandPass(2400, 0.8));
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double rotor = 1 + 0.25 * std::sin(2 * kPi * blade_hz * t);
    s[i] = static_cast<float>(s[i] * 1.8 * rotor + hiss[i] * 0.25 + 0.12 * std::sin(2 * kPi * blade_hz * 6 * t));
  }
  return s;
}

// Water pipes: a low groan, flow and irregular knocks.
Signal Pipes(Rng& rng, double seconds) {
  const size_t n = Frames(seconds);
  Signal s = FilteredNoise(rng, n, Biquad::BandPass(420, 1.5));
  Scale(s, 0.8f);
  OnePole drift(0.4);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double f = 58 + 9 * drift.Process(rng.Noise() * 40.0f);
    phase += 2 * kPi * f / kSampleRate;
    s[i] += static_cast<float>(0.35 * std::sin(phase) + 0.15 * std::sin(2.01 * phase));
  }
  double when = rng.Range(0.3, 1.0);
  while (when < seconds - 1.0) {
    const double f = rng.Range(180, 320);
    AddModes(s, Frames(when), {{f, 0.25, 0.9f}, {f * 2.76, 0.12, 0.5f}, {f * 5.4, 0.05, 0.3f}},
             static_cast<float>(rng.Range(0.4, 1.0)));
    when += rng.Range(0.6, 2.2);
  }
  return s;
}

// Drops falling into a puddle from a leaking ceiling.
Signal Dripping(Rng& rng, double seconds) {
  const size_t n = Frames(seconds);
  Signal s = FilteredNoise(rng, n, Biquad::LowPass(1200, 0.7));
  Scale(s, 0.05f);
  double when = 0.2;
  while (when < seconds - 0.5) {
    AddBubble(s, Frames(when), rng.Range(900, 2100), rng.Range(1.5, 4.0), rng.Range(0.01, 0.03),
              static_cast<float>(rng.Range(0.4, 1.0)));
    // Echo of the drop in the concrete room.
    AddBubble(s, Frames(when + 0.043), rng.Range(900, 2100), rng.Range(1.5, 4.0), 0.02, 0.12f);
    when += rng.Range(0.25, 1.1);
  }
  return s;
}

// Wind moaning through a broken duct.
Signal DuctWind(Rng& rng, double seconds) {
  const size_t n = Frames(seconds);
  Signal noise = FilteredNoise(rng, n, Biquad::LowPass(3000, 0.7));
  Signal s(n, 0.0f);
  OnePole sweep(0.3);
  const int block = 64;
  Biquad whistle = Biquad::BandPass(600, 12);
  for (size_t i = 0; i < n; ++i) {
    if (i % block == 0) {
      const double f = 520 + 180 * sweep.Process(rng.Noise() * 30.0f);
      whistle.Retune(Biquad::BandPass(f, 12));
    }
    s[i] = whistle.Process(noise[i]) * 3.0f + noise[i] * 0.35f;
  }
  Biquad::LowPass(2000, 0.7).Run(s);
  return s;
}

// Heavy machinery far away through the walls: a slow stamping rhythm.
Signal Machinery(Rng& rng, double seconds) {
  const size_t n = Frames(seconds);
  Signal s = FilteredNoise(rng, n, Biquad::LowPass(200, 0.7));
  Scale(s, 1.2f);
  const double period = 0.8;
  for (double when = 0.1; when < seconds - 0.5; when += period) {
    AddThump(s, Frames(when), 90, 42, 0.12, 0.9f);
    AddNoiseBurst(s, Frames(when + 0.38), rng, 0.03, 0.08, 0.3f, Biquad::BandPass(260, 2));
  }
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    s[i] += static_cast<float>(0.08 * std::sin(2 * kPi * 37.5 * t) + 0.04 * std::sin(2 * kPi * 112.5 * t));
  }
  Biquad::LowPass(700, 0.7).Run(s);
  return s;
}

// The evacuation lock: a pump's drone and a beacon that pings every two seconds.
Signal LockBeacon(Rng& rng, double seconds) {
  const size_t n = Frames(seconds);
  Signal s = FilteredNoise(rng, n, Biquad::LowPass(300, 0.7));
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    s[i] += static_cast<float>(0.1 * std::sin(2 * kPi * 73 * t) * (1 + 0.3 * std::sin(2 * kPi * 0.5 * t)));
  }
  for (double when = 0.3; when < seconds - 0.6; when += 2.0) {
    AddModes(s, Frames(when), {{1180, 0.18, 0.5f}, {2360, 0.08, 0.15f}}, 1.0f);
    AddModes(s, Frames(when + 0.16), {{885, 0.25, 0.45f}, {1770, 0.1, 0.12f}}, 1.0f);
  }
  return s;
}

}  // namespace

Signal MakeAmbientLoop(int index) {
  Rng rng(0xA3B1E000ull + index);
  const double loop = 12.0, seconds = loop + kCrossfade;
  Signal s;
  switch (index) {
    case 0: s = Hum(rng, seconds); break;
    case 1: s = Ventilation(rng, seconds, 14.0); break;
    case 2: s = Pipes(rng, seconds); break;
    case 3: s = Dripping(rng, seconds); break;
    case 4: s = DuctWind(rng, seconds); break;
    case 5: s = Machinery(rng, seconds); break;
    default: s = LockBeacon(rng, seconds); break;
  }
  Biquad::HighPass(30, 0.7).Run(s);
  Signal looped = MakeLoop(s, kCrossfade);
  NormalizePeak(looped, kAmbientPeak);
  return looped;
}

Signal MakePush(int variation) {
  Rng rng(0x9054000ull + variation);
  Signal s;
  // A heavy rubberised suit button: click, thunk, short servo chirp.
  AddNoiseBurst(s, 0, rng, 0.0002, 0.002, 0.6f, Biquad::BandPass(3500, 1.0));
  AddThump(s, Frames(0.002), 260, 140, 0.02, 0.8f);
  AddModes(s, Frames(0.01), {{variation == 0 ? 1320.0 : 990.0, 0.03, 0.35f}}, 1.0f);
  FadeEdges(s, 0, 0.02);
  NormalizePeak(s, kPushPeak);
  return s;
}

}  // namespace nevrin::data
