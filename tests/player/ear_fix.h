// Where a known recording comes from, found by its waveform in each ear: a
// positional play reaches each ear as the recording delayed by a whole number
// of frames and scaled, so correlating each ear with the recording around the
// place it was found gives each ear's own delay and level. Other sounds,
// whatever their loudness, are unrelated to the recording and fall away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace earplay {

struct EarFix {
  bool found = false;
  // Frames by which the right ear hears it later than the left: positive
  // when the source is on the left; 0 straight ahead or behind.
  int lead = 0;
  // Level difference in dB, positive when louder on the left.
  float level_db = 0;
  // Normalised correlation of the better ear, up to 1.
  float quality = 0;
  // Level of the louder ear relative to the recording: nearer is louder.
  float gain = 0;
};

// `left` and `right` hold the ears' samples; `near` is where the recording's
// stretch `segment` roughly begins in them. Lags from `near - before` to
// `near + after` are tried.
EarFix LocateInEars(const std::vector<float>& left, const std::vector<float>& right, int64_t near,
                    const std::vector<float>& segment, int before, int after);

}  // namespace earplay
