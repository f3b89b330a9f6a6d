// Finds known recordings in a stream by their waveform: normalised
// cross-correlation with each recording's opening, computed a block at a
// time through the FFT. A positional sound reaches the ears as a delayed,
// scaled copy of its recording, so its correlation peak stands far above
// voices and music that happen to play over it, which are unrelated to it.
// The stream is taken at a quarter of the mixer's rate: these sounds live in
// the low frequencies, and it makes the search four times cheaper. A hit is
// reported at most 1.5 s after the recording began.
#pragma once

#include <cstdint>
#include <vector>

#include "player/fft.h"

namespace earplay {

struct WaveformHit {
  int group = 0;
  int index = 0;
  double start_seconds = 0;  // where the recording's opening began in the stream
  float score = 0;           // normalised correlation, up to 1
};

class WaveformMatcher {
 public:
  WaveformMatcher();
  // The opening of a recording (44100 Hz), about 1.1 s from `offset` seconds
  // after its leading silence. Returns false when too little of it is left.
  bool Add(int group, int index, const std::vector<float>& recording, float threshold, double offset = 0);
  // Takes mono samples at 44100 Hz; appends every template found.
  void Push(const float* samples, size_t count, std::vector<WaveformHit>& out);

 private:
  struct Template {
    int group, index;
    float threshold;
    std::vector<Complex> spectrum;  // conjugated transform, zero-padded
    int64_t quiet_until = 0;        // reduced sample before which hits are ignored
  };
  void Search(std::vector<WaveformHit>& out);

  Fft fft_;
  std::vector<Template> templates_;
  std::vector<float> stream_;   // the reduced stream: last template length + one block
  int64_t stream_start_ = 0;    // reduced sample index of stream_[0]
  float decimation_sum_ = 0;
  int decimation_count_ = 0;
  std::vector<Complex> scratch_, product_;
};

}  // namespace earplay
