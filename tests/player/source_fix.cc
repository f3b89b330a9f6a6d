#include "player/source_fix.h"

#include <algorithm>
#include <cmath>

namespace earplay {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHeadRadius = 0.09;
constexpr double kMasterVolume = 0.7;
constexpr double kFramesPerUnit = 44100.0 / 343.0;  // delay per unit of extra path
constexpr double kLeadSpread = 1.0;       // whole-frame delays: the lead is known to about a frame
constexpr double kLevelSpread = 0.01;     // of the log level ratio
constexpr double kSamplesPerWindow = 20.0;  // independent samples of a growl in one window
constexpr double kStepDegrees = 0.05;

struct Heard {
  double lead = 0;
  double log_ratio = 0;
  double filter[2] = {1, 1};
  double level[2] = {0, 0};  // per ear, for unit distance
};

// What the ears hear of a source `degrees` to the left, `distance` away,
// listener facing +z with +x on its left.
Heard Model(double degrees, double distance, double volume) {
  const double t = degrees * kPi / 180.0;
  const double sx = distance * std::sin(t), sz = distance * std::cos(t);
  const double facing_x = std::sin(60.0 * kPi / 180.0), facing_z = std::cos(60.0 * kPi / 180.0);
  Heard h;
  double delay[2];
  for (int ear = 0; ear < 2; ++ear) {
    const double side = ear == 0 ? 1.0 : -1.0;
    const double vx = sx - side * kHeadRadius, vz = sz;
    const double dist = std::sqrt(vx * vx + vz * vz);
    const double c = dist > 1e-9 ? (vx * side * facing_x + vz * facing_z) / dist : 0.0;
    const double g = c > 0 ? 0.43 + c * 0.57 : 0.43 + c * 0.046755787;
    h.filter[ear] = c > 0 ? 1.0 : 1.0 + 0.9 * c;
    h.level[ear] = kMasterVolume * g * volume / std::max(dist, 0.1);
    delay[ear] = std::max(dist - std::max(distance - kHeadRadius, 0.0), 0.0) * kFramesPerUnit;
  }
  h.lead = delay[1] - delay[0];
  h.log_ratio = std::log(h.level[0] / h.level[1]);
  return h;
}

int NearestFilter(double a) {
  int best = 0;
  for (int f = 1; f < kFilterCount; ++f) {
    if (std::fabs(kFilterCandidates[f] - a) < std::fabs(kFilterCandidates[best] - a)) best = f;
  }
  return best;
}

// How badly the model of a source `h` explains what the ears heard.
double LookCost(const GrowlEstimate& heard, const Heard& h, double* level_sum) {
  // Each ear's level as matched through the filter this angle puts on it.
  const int left_filter = NearestFilter(h.filter[0]), right_filter = NearestFilter(h.filter[1]);
  double left = heard.levels[0][left_filter];
  double right = heard.levels[1][right_filter];
  // Ahead, where neither ear filters, the levels free of common sounds.
  if (left_filter == 0 && right_filter == 0 && heard.common_free_level[0] > 0 && heard.common_free_level[1] > 0) {
    left = heard.common_free_level[0];
    right = heard.common_free_level[1];
  }
  const double log_ratio = std::log(std::max(left, 1e-9) / std::max(right, 1e-9));
  double cost = std::pow((heard.lead - h.lead) / kLeadSpread, 2) + std::pow((log_ratio - h.log_ratio) / kLevelSpread, 2);
  // A filter fits worse the more of the ear's sound it leaves unexplained:
  // the log-likelihood of the residual, which a weak, noisy match keeps small.
  const int filters[2] = {left_filter, right_filter};
  for (int ear = 0; ear < 2; ++ear) {
    const double best = std::clamp(heard.quality[ear], 0.0, 0.999);
    const double q = std::clamp(heard.qualities[ear][filters[ear]], 0.0, best);
    cost += kSamplesPerWindow * heard.windows * (best * best - q * q) / (1.0 - best * best);
  }
  if (level_sum) *level_sum = left + right;
  return cost;
}

// `looks` relative to the head of the last look; the best bearing relative
// to that head.
SourceFix Fit(const std::vector<Look>& looks, double volume, double distance) {
  SourceFix best;
  best.cost = 1e300;
  const double last_yaw = looks.back().yaw;
  for (double degrees = -180.0 + kStepDegrees; degrees <= 180.0 + 1e-9; degrees += kStepDegrees) {
    double cost = 0, level_sum = 0;
    Heard last;
    for (const Look& look : looks) {
      const Heard h = Model(degrees + last_yaw - look.yaw, distance, volume);
      cost += LookCost(look.heard, h, &look == &looks.back() ? &level_sum : nullptr);
      last = h;
    }
    if (cost < best.cost) {
      best.cost = cost;
      best.degrees = degrees;
      // The distance that makes the model as loud as what was heard.
      const double model = last.level[0] + last.level[1];
      best.distance = level_sum > 0 ? std::clamp(distance * model / level_sum, 0.1, 1000.0) : 1000.0;
    }
  }
  return best;
}

}  // namespace

SourceFix FixSource(const GrowlEstimate& heard, double volume) {
  return FixSourceFromLooks({Look{0.0, heard}}, volume);
}

SourceFix FixSourceFromLooks(const std::vector<Look>& looks, double volume) {
  if (looks.empty()) return {};
  SourceFix fix = Fit(looks, volume, 5.0);
  fix = Fit(looks, volume, fix.distance);
  fix.degrees = fix.degrees + looks.back().yaw;
  return fix;
}

bool AheadBearingFromLevels(const GrowlEstimate& heard, double distance, double* degrees) {
  if (heard.level[0] <= 0 || heard.level[1] <= 0) return false;
  const double log_ratio = std::log(heard.level[0] / heard.level[1]);
  // The ratio grows with the angle up to about 70 degrees, past where the
  // ear faces, and falls a little beyond: search only where it grows.
  double best_error = 1e300;
  for (double d = -70.0; d <= 70.0 + 1e-9; d += 0.25) {
    const double error = std::fabs(Model(d, distance, 1.0).log_ratio - log_ratio);
    if (error < best_error) best_error = error, *degrees = d;
  }
  return true;
}

double AheadBearingFromDelay(const GrowlEstimate& heard) {
  // A source at the side delays the far ear by the whole path round the head.
  constexpr double kPathRoundHeadFrames = 23.14;
  return std::asin(std::clamp(heard.lead / kPathRoundHeadFrames, -1.0, 1.0)) * 180.0 / kPi;
}

double HitHalfWidthDegrees(double distance) {
  return distance <= 0.25 ? 180.0 : std::asin(0.25 / distance) * 180.0 / kPi;
}

}  // namespace earplay
