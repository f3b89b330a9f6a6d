/*
 * Turns two ear signals into growl loudness per ear and a rough distance. The constructor averages
 * the growl recordings into one mean spectrum, which later serves as band weights, as a shape to
 * compare with and as the loudness reference. Push measures each hop's energy above a per-ear
 * floor, marks growl-shaped hops and queues them; Hear then averages the marked hops of a stretch
 * into levels that Distance inverts. Pushes must come in stream order, since the floors and the
 * sample count carry over.
 */
#include "player/coarse_ears.h"

#include <algorithm>
#include <cmath>

namespace earplay {
namespace {

constexpr double kFloorRise = 1.002;   // per hop (x1.19 a second): a growl's dips between breaths keep it down
constexpr double kGrowlShape = 0.80;   // cosine with the growls' mean spectrum above which a hop is a growl
constexpr double kKeptSeconds = 4.0;
constexpr double kMiddlingGain = 0.85;  // an ear's directional gain between ahead (0.715) and its side (1)

// The compressed band values back to energies.
std::array<double, kBandCount> Energies(const FeatureFrame& frame) {
  // Undoes the fourth root and the 1e-3 offset of the feature frames, because only plain energies
  // can be averaged or have a floor subtracted; rounding below zero is clamped.
  std::array<double, kBandCount> e{};
  for (int b = 0; b < kBandCount; ++b) {
    const double v = frame[b];
    e[b] = std::max(0.0, v * v * v * v - 1e-3);
  }
  return e;
}

}  // namespace

double CoarseHearing::Distance() const {
  const double louder = Louder();
  // Gain is taken as volume x direction / distance, so a level of 0.34 gives 2 x 0.85 / 0.34 = 5
  // units. Without a level the source counts as immensely far.
  return louder > 0 ? 2.0 * kMiddlingGain / louder : 1e9;
}

CoarseEars::CoarseEars(const std::vector<std::vector<float>>& growls) {
  std::array<double, kBandCount> sum{};
  double frames = 0;
  for (const std::vector<float>& growl : growls) {
    const std::vector<FeatureFrame> heard = FeatureExtractor::OfRecording(growl);
    double peak = 0;
    for (const FeatureFrame& f : heard) {
      const auto e = Energies(f);
      double total = 0;
      for (double v : e) total += v;
      peak = std::max(peak, total);
    }
    // The voiced part only: its quiet ends would pull the mean towards silence.
    for (const FeatureFrame& f : heard) {
      const auto e = Energies(f);
      double total = 0;
      for (double v : e) total += v;
      if (total < 0.05 * peak) continue;
      for (int b = 0; b < kBandCount; ++b) sum[b] += e[b];
      ++frames;
    }
  }
  double total = 0, square = 0;
  for (int b = 0; b < kBandCount; ++b) {
    sum[b] /= std::max(frames, 1.0);
    total += sum[b];
    square += sum[b] * sum[b];
  }
  for (int b = 0; b < kBandCount; ++b) {
    weight_[b] = total > 0 ? sum[b] / total : 0;
    profile_[b] = square > 0 ? sum[b] / std::sqrt(square) : 0;
  }
  // The weights applied to the mean spectrum itself, so an average growl at gain 1 scores exactly
  // this; the fallback of 1 keeps Hear from dividing by zero.
  reference_energy_ = total > 0 ? square / total : 1;
}

void CoarseEars::Push(const float* left, const float* right, size_t count, bool moving) {
  std::array<std::vector<FeatureFrame>, 2> frames;
  extractors_[0].Push(left, count, frames[0]);
  extractors_[1].Push(right, count, frames[1]);
  const int64_t first_end = stream_end_ + static_cast<int64_t>(count);
  stream_end_ = first_end;
  const size_t n = std::min(frames[0].size(), frames[1].size());
  for (size_t i = 0; i < n; ++i) {
    Hop hop{};
    // The newest frame is dated to the end of this push and earlier ones a hop apart: of two, the
    // first ends 512 samples before.
    hop.end = first_end - static_cast<int64_t>((n - 1 - i) * kHop);
    hop.moving = moving;
    std::array<double, kBandCount> excess_sum{};
    for (int ear = 0; ear < 2; ++ear) {
      const auto e = Energies(frames[ear][i]);
      auto& floor = floor_[ear];
      double weighted = 0;
      for (int b = 0; b < kBandCount; ++b) {
        // The first hop becomes the floor, so it has no excess and cannot count as a growl.
        if (!floor_set_) floor[b] = e[b];
        const double excess = std::max(0.0, e[b] - floor[b]);
        // The floor follows a fall at once and a rise slowly.
        floor[b] = e[b] < floor[b] ? e[b] : std::min(e[b], floor[b] * kFloorRise + 1e-6);
        weighted += weight_[b] * excess;
        excess_sum[b] += excess;
      }
      hop.energy[ear] = weighted;
    }
    floor_set_ = true;
    double dot = 0, square = 0;
    for (int b = 0; b < kBandCount; ++b) {
      dot += excess_sum[b] * profile_[b];
      square += excess_sum[b] * excess_sum[b];
    }
    // Dividing by the excess's length removes loudness, leaving shape alone to decide.
    hop.growl = square > 0 && dot / std::sqrt(square) > kGrowlShape;
    hops_.push_back(hop);
    ++hops_seen_;
  }
  const int64_t keep_from = stream_end_ - static_cast<int64_t>(kKeptSeconds * kSampleRate);
  while (!hops_.empty() && hops_.front().end < keep_from) hops_.pop_front();
}

CoarseHearing CoarseEars::Hear(int64_t from, int64_t to, bool moving_too) const {
  CoarseHearing heard;
  std::array<double, 2> energy{};
  for (const Hop& hop : hops_) {
    // A hop belongs to the stretch by its end, and skipped moving hops don't dilute the growl
    // share.
    if (hop.end <= from || hop.end > to || (hop.moving && !moving_too)) continue;
    ++heard.hops;
    if (!hop.growl) continue;
    ++heard.growl_hops;
    energy[0] += hop.energy[0];
    energy[1] += hop.energy[1];
  }
  if (heard.growl_hops > 0) {
    for (int ear = 0; ear < 2; ++ear) heard.level[ear] = std::sqrt(energy[ear] / heard.growl_hops / reference_energy_);
  }
  return heard;
}

}  // namespace earplay
