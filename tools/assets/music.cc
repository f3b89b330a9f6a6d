#include "tools/assets/music.h"

#include <cmath>

#include "tools/assets/synth_parts.h"
#include "tools/datakit/random.h"
#include "tools/datakit/reverb.h"

namespace nevrin::data {
namespace {

constexpr double kCrossfade = 4.0;

double NoteHz(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// Chords of the piece, one per section (semitones from A4): D minor, B-flat,
// G minor, A with a suspended fourth.
constexpr int kChords[][3] = {{-31, -24, -19}, {-35, -26, -19}, {-26, -21, -14}, {-24, -19, -12}};
constexpr double kSection = 24.0;

// Detuned sawtooth voices through a slowly breathing low-pass filter.
void AddPad(StereoSignal& out, size_t n) {
  struct Osc {
    double phase = 0;
  };
  Osc oscs[2][3][3];
  Biquad filter[2] = {Biquad::LowPass(500, 0.9), Biquad::LowPass(500, 0.9)};
  const double detune[3] = {-0.11, 0.0, 0.13};
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const int section = static_cast<int>(t / kSection) % 4;
    const double within = std::fmod(t, kSection);
    // Fade each chord in and out so the changes glide.
    const double swell = std::min(1.0, std::min(within / 3.0, (kSection - within) / 3.0));
    if (i % 64 == 0) {
      const double cutoff = 420 + 300 * std::sin(2 * kPi * t / 32.0) + 120 * std::sin(2 * kPi * t / 11.0);
      filter[0].Retune(Biquad::LowPass(cutoff, 0.9));
      filter[1].Retune(Biquad::LowPass(cutoff * 1.05, 0.9));
    }
    for (int ch = 0; ch < 2; ++ch) {
      double sum = 0;
      for (int v = 0; v < 3; ++v) {
        const double f = NoteHz(kChords[section][v]);
        for (int d = 0; d < 3; ++d) {
          Osc& o = oscs[ch][v][d];
          o.phase += f * std::pow(2.0, (detune[d] + (ch ? 0.03 : -0.03)) / 12.0) / kSampleRate;
          o.phase -= std::floor(o.phase);
          sum += 2 * o.phase - 1;
        }
      }
      const float value = filter[ch].Process(static_cast<float>(sum * 0.05 * (0.35 + 0.65 * swell)));
      (ch ? out.right : out.left)[i] += value;
    }
  }
}

// The ground: low D and its fifth, never changing, with a slow heartbeat.
void AddDrone(StereoSignal& out, size_t n, Rng& rng) {
  Signal low(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double breathe = 0.75 + 0.25 * std::sin(2 * kPi * t / 16.0);
    low[i] = static_cast<float>((0.22 * std::sin(2 * kPi * 36.71 * t) + 0.08 * std::sin(2 * kPi * 55.0 * t)) * breathe);
  }
  for (double when = 1.0; when < n / static_cast<double>(kSampleRate) - 2; when += 2.4) {
    AddThump(low, Frames(when), 70, 38, 0.11, 0.28f);
    AddThump(low, Frames(when + 0.28), 64, 36, 0.1, 0.18f);
  }
  // Metal groaning far off in the structure.
  for (double when = 7.0; when < n / static_cast<double>(kSampleRate) - 8; when += rng.Range(9, 17)) {
    Signal scrape;
    AddNoiseBurst(scrape, 0, rng, 1.2, 0.9, 0.12f, Biquad::BandPass(rng.Range(500, 900), 9));
    MixInto(low, scrape, Frames(when));
  }
  low.resize(n);
  MixInto(out.left, low, 0);
  MixInto(out.right, low, 0);
}

// Sparse bell tones in D phrygian, each through FM for a cold metallic ring.
void AddBells(StereoSignal& out, size_t n, Rng& rng) {
  const int scale[] = {-7, -6, -4, 0, 1, 3, 5, 8};  // D, Eb, F, A, Bb, C, D, F around A4
  for (double when = 3.0; when < n / static_cast<double>(kSampleRate) - 8; when += rng.Range(3.5, 8.0)) {
    const double f = NoteHz(scale[rng.Int(0, 7)] - 12);
    const size_t at = Frames(when), length = Frames(6.0);
    const float pan = static_cast<float>(rng.Range(0.2, 0.8));
    for (size_t i = 0; i < length && at + i < n; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      const double index = 2.5 * std::exp(-t / 0.8);
      const double v = std::sin(2 * kPi * f * t + index * std::sin(2 * kPi * f * 3.5 * t)) * std::exp(-t / 1.6) *
                       std::min(1.0, t / 0.004) * 0.09;
      out.left[at + i] += static_cast<float>(v * (1 - pan));
      out.right[at + i] += static_cast<float>(v * pan);
    }
  }
}

}  // namespace

StereoSignal MakeMusic() {
  Rng rng(0x3A5C0DEull);
  const size_t n = Frames(kMusicSeconds + kCrossfade);
  StereoSignal dry{Signal(n, 0.0f), Signal(n, 0.0f)};
  AddPad(dry, n);
  AddDrone(dry, n, rng);
  AddBells(dry, n, rng);
  StereoSignal wet = Reverberate(dry, {.room = 0.93, .damping = 0.55, .size = 1.6, .wet = 0.45}, 0.0);
  Biquad::HighPass(25, 0.7).Run(wet.left);
  Biquad::HighPass(25, 0.7).Run(wet.right);
  StereoSignal looped = MakeLoop(wet, kCrossfade);
  NormalizePeak(looped, 0.7f);
  return looped;
}

}  // namespace nevrin::data
