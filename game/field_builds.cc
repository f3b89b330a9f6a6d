#include "game/field_builds.h"

#include <system_error>
#include <utility>

namespace nevrin {

TargetFieldBuilds::TargetFieldBuilds(const Level& level, Cell target_a, Cell target_b) {
  const Cell targets[2] = {target_a, target_b};
  for (int i = 0; i < 2; ++i) {
    try {
      workers_[i] = std::thread([this, &level, i, target = targets[i]] { fields_[i] = BuildDistanceField(level, target); });
    } catch (const std::system_error&) {
      fields_[i] = BuildDistanceField(level, targets[i]);  // no thread to be had
    }
  }
}

TargetFieldBuilds::~TargetFieldBuilds() {
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void TargetFieldBuilds::Finish(NavigationField& field_a, NavigationField& field_b) {
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  field_a = std::move(fields_[0]);
  field_b = std::move(fields_[1]);
}

}  // namespace nevrin
