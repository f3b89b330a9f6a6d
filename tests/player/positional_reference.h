// Test fixture: one positional play rendered to the two ears for a fixed
// listener by the engine's mixer (master volume and clipping included).
#pragma once

#include <vector>

#include "engine/core/math3d.h"

namespace earplay {

struct Stereo {
  std::vector<float> left, right;
};

Stereo MixAt(const std::vector<float>& mono, velkor::Vec3 source, const velkor::Transform& listener,
             float volume = 1.0f);

}  // namespace earplay
