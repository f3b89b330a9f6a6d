#include "player/positional_reference.h"

#include <algorithm>
#include <cmath>

namespace earplay {
namespace {

velkor::Quat Yaw(float half_angle) { return {std::cos(half_angle), 0, std::sin(half_angle), 0}; }

}  // namespace

Stereo MixAt(const std::vector<float>& mono, velkor::Vec3 source, const velkor::Transform& listener, float volume) {
  using velkor::Rotate;
  using velkor::Vec3;
  Stereo out{std::vector<float>(mono.size(), 0.0f), std::vector<float>(mono.size(), 0.0f)};
  const float radius = 0.09f;
  for (int ear = 0; ear < 2; ++ear) {
    const float n = ear == 0 ? 1.0f : -1.0f;
    const Vec3 position =
        listener.position + Rotate(listener.orientation, Rotate(Yaw(n * 90.0f * 0.008726647f), Vec3{0, 0, radius}));
    const Vec3 facing = Rotate(listener.orientation, Rotate(Yaw(n * 60.0f * 0.008726647f), Vec3{0, 0, 1}));
    const Vec3 v = source - position;
    const float d2 = velkor::Dot(v, v);
    const float dist = std::sqrt(d2);
    const Vec3 u = d2 > 1e-9f ? v * (1.0f / dist) : Vec3{};
    const float c = velkor::Dot(u, facing);
    const float g = c > 0 ? 0.43f + c * 0.57f : 0.43f + c * 0.046755787f;
    const float a = c > 0 ? 1.0f : 1.0f + 0.9f * c;
    const float gain = g * volume / std::max(dist, 0.1f);
    const Vec3 centre = listener.position - source;
    const float centre_distance = std::max(std::sqrt(velkor::Dot(centre, centre)) - radius, 0.0f);
    const double target = std::max(dist - centre_distance, 0.0f) * (1.0 / 343.0);
    const double step = 6.6110020295776235e-06;
    double delay = 0;
    float filter = 0;
    std::vector<float>& channel = ear == 0 ? out.left : out.right;
    for (size_t k = 0; k < mono.size(); ++k) {
      const double t = k * (1.0 / 44100.0);
      if (delay != target) delay = std::fabs(target - delay) > step ? delay + (target > delay ? step : -step) : target;
      const auto i = static_cast<int64_t>((t - delay) * 44100.0);
      if (i >= 0 && i < static_cast<int64_t>(mono.size())) {
        filter = mono[i] * a + filter * (1 - a);
        channel[k] += filter * gain;
      }
    }
  }
  return out;
}

}  // namespace earplay
