// Where a sound comes from, from the two ear signals alone: the interaural
// time difference (a generalised cross-correlation, weighted towards the
// frequencies of the sound looked for) and the level difference in the same
// frequencies.
#pragma once

#include <vector>

#include "player/fft.h"

namespace earplay {

// The ears sit 0.18 apart and sound travels 343 units per second: a source
// straight to one side reaches the far ear about 23 frames later.
inline constexpr float kMaxInterauralFrames = 0.18f / 343.0f * 44100.0f;
inline constexpr int kMaxLag = 30;

struct InterauralEstimate {
  // Frames by which the right ear hears the sound later than the left:
  // positive when the source is on the left.
  float lead_frames = 0;
  // Height of the correlation peak relative to the weighted energy of the
  // two ears (1 for a single source without noise).
  float coherence = 0;
  // Weighted energy of each ear over the window.
  float energy_left = 0, energy_right = 0;
  // The odd part of the correlation, sum over lags of (r(-lag) - r(lag)),
  // relative to the ears' mean energy: positive when the sound comes from
  // the left. Whatever reaches both ears alike (every non-positional sound:
  // voices, footsteps, the shot) adds only to the even part, so this keeps
  // the side of a positional source while someone speaks over it.
  float odd_side = 0;
  // Level difference, dB, positive when the left ear hears it louder.
  float LevelDifferenceDb() const;
  // sin of the source's angle to the left of straight ahead (or behind).
  float SideSine() const;
};

class InterauralEstimator {
 public:
  // `window` samples per analysis (a power of two); `weights` one value per
  // frequency bin 0 .. window / 2, the emphasis of each frequency.
  InterauralEstimator(int window, std::vector<float> weights);
  int Window() const { return fft_.Size() / 2; }
  // The last Window() samples of each ear.
  InterauralEstimate Analyse(const float* left, const float* right);

 private:
  Fft fft_;  // twice the window, so that the correlation does not wrap
  std::vector<float> taper_;
  std::vector<float> weights_;  // per bin of the doubled size
  std::vector<Complex> left_, right_;
};

// Weights that favour the frequencies where `wanted` (a power spectrum over
// bins 0 .. window / 2) stands out from `unwanted`: wanted / (wanted + unwanted).
std::vector<float> ContrastWeights(const std::vector<float>& wanted, const std::vector<float>& unwanted);
// Mean power spectrum of a recording in bins 0 .. window / 2.
std::vector<float> PowerSpectrum(const std::vector<float>& mono, int window);

}  // namespace earplay
