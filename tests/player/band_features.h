// Short-time band spectra of a mono stream: one frame of kBandCount
// compressed band energies per hop. Recordings and the live stream go through
// the same code, so a recording can be recognised in the stream.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "player/fft.h"

namespace earplay {

inline constexpr int kSampleRate = 44100;
inline constexpr int kHop = 512;          // 11.6 ms
inline constexpr int kSpectrumWindow = 1024;
inline constexpr int kBandCount = 24;

using FeatureFrame = std::array<float, kBandCount>;

class FeatureExtractor {
 public:
  FeatureExtractor();
  // Appends one frame to `out` for every complete hop of input.
  void Push(const float* mono, size_t count, std::vector<FeatureFrame>& out);
  // Frames of a whole recording, as if it had been pushed into a silent stream.
  static std::vector<FeatureFrame> OfRecording(const std::vector<float>& mono);

 private:
  FeatureFrame Analyse();

  Fft fft_{kSpectrumWindow};
  std::vector<float> window_;
  std::vector<int> band_of_bin_;  // -1 outside every band
  std::vector<float> history_;    // last kSpectrumWindow samples, oldest first
  int pending_ = 0;               // samples since the last frame
  std::vector<Complex> scratch_;
};

}  // namespace earplay
