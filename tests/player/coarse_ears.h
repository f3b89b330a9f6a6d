// Hears growls the way a listener does, without knowing the recordings
// sample by sample: each ear's band energies above the slowly followed floor
// of everything else, weighed by the spectral shape a growl has (learned once
// from the pack's growls, averaged over them all), tell that a growl sounds,
// how loud it is in each ear, and so where it seems to be and how far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "player/band_features.h"

namespace earplay {

// What the ears heard of growling over a stretch of the stream.
struct CoarseHearing {
  int hops = 0;              // feature hops in the stretch
  int growl_hops = 0;        // of them, the ones that sounded like a growl
  std::array<double, 2> level{};  // per ear, as a gain on a growl recording (volume x direction / distance)
  double Louder() const { return level[0] > level[1] ? level[0] : level[1]; }
  // Rough distance in units from the louder ear, for a growl played at
  // volume 2 heard with an ear's middling directional gain.
  double Distance() const;
  bool Growling(double share = 0.5) const { return hops > 0 && growl_hops >= share * hops; }
};

class CoarseEars {
 public:
  // `growls`: the channel of each growl recording that the mixer places.
  explicit CoarseEars(const std::vector<std::vector<float>>& growls);

  // The ears' newest samples (44100 Hz); `moving` says the head turned or
  // walked while they were mixed.
  void Push(const float* left, const float* right, size_t count, bool moving);
  // Stream samples taken in so far.
  int64_t StreamEnd() const { return stream_end_; }
  // The hops inside [from, to); those mixed while the head moved count only
  // with `moving_too`.
  CoarseHearing Hear(int64_t from, int64_t to, bool moving_too) const;

 private:
  struct Hop {
    int64_t end;   // stream sample at which the hop ended
    bool moving;
    bool growl;    // shaped like a growl
    std::array<double, 2> energy;  // growl-weighted energy above the floor, per ear
  };

  std::array<FeatureExtractor, 2> extractors_;
  std::array<double, kBandCount> weight_{};   // the growls' mean spectrum, to unit sum
  std::array<double, kBandCount> profile_{};  // the same to unit length, for the shape
  double reference_energy_ = 1;               // weighted energy of a growl at gain 1
  std::array<std::array<double, kBandCount>, 2> floor_{};
  bool floor_set_ = false;
  int64_t stream_end_ = 0;
  int64_t hops_seen_ = 0;
  std::deque<Hop> hops_;  // the latest few seconds
};

}  // namespace earplay
