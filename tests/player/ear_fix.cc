/*
 * Slides the recording's stretch along each ear separately and keeps the lag with the largest dot
 * product; the two winners then yield delay, level difference, match quality and gain.
 */
#include "player/ear_fix.h"

#include <algorithm>
#include <cmath>

namespace earplay {
namespace {

struct Peak {
  int64_t at = -1;
  double value = 0;
  double energy = 0;
};

Peak BestLag(const std::vector<float>& ear, int64_t from, int64_t to, const std::vector<float>& segment) {
  Peak best;
  for (int64_t at = from; at <= to; ++at) {
    // Lags where the segment would overrun the ear's samples are skipped; if none fits, at stays
    // -1.
    if (at < 0 || at + static_cast<int64_t>(segment.size()) > static_cast<int64_t>(ear.size())) continue;
    double dot = 0, energy = 0;
    const float* x = ear.data() + at;
    for (size_t t = 0; t < segment.size(); ++t) {
      dot += static_cast<double>(x[t]) * segment[t];
      energy += static_cast<double>(x[t]) * x[t];
    }
    // The first lag that fits is taken even with a negative product, so the caller checks the
    // sign.
    if (best.at < 0 || dot > best.value) best = {at, dot, energy};
  }
  return best;
}

}  // namespace

EarFix LocateInEars(const std::vector<float>& left, const std::vector<float>& right, int64_t near,
                    const std::vector<float>& segment, int before, int after) {
  EarFix fix;
  double norm = 0;
  for (float v : segment) norm += static_cast<double>(v) * v;
  if (norm <= 0) return fix;
  const Peak l = BestLag(left, near - before, near + after, segment);
  const Peak r = BestLag(right, near - before, near + after, segment);
  // Both products must be positive for the ratio and logarithm below.
  if (l.at < 0 || r.at < 0 || l.value <= 0 || r.value <= 0) return fix;
  fix.found = true;
  fix.lead = static_cast<int>(r.at - l.at);
  fix.level_db = static_cast<float>(20.0 * std::log10(l.value / r.value));
  const double ql = l.energy > 0 ? l.value / std::sqrt(l.energy * norm) : 0;
  const double qr = r.energy > 0 ? r.value / std::sqrt(r.energy * norm) : 0;
  fix.quality = static_cast<float>(std::max(ql, qr));
  // A copy scaled by 0.5 gives a product of 0.5 * norm, hence a gain of 0.5.
  fix.gain = static_cast<float>(std::max(l.value, r.value) / norm);
  return fix;
}

}  // namespace earplay
