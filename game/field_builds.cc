#include "game/field_builds.h"

#include <system_error>
#include <utility>

#include "game/distance_field.h"

namespace nevrin {

TargetFieldBuilds::TargetFieldBuilds(const Level& level, Cell target_a, Cell target_b) {
  // One worker for both: start-up and the title screen keep the other core.
  auto build = [this, &level, target_a, target_b] {
    fields_[0] = BuildDistanceField(level, target_a);
    fields_[1] = BuildDistanceField(level, target_b);
  };
  try {
    worker_ = std::thread(build);
  } catch (const std::system_error&) {
    build();  // no thread to be had
  }
}

TargetFieldBuilds::~TargetFieldBuilds() {
  if (worker_.joinable()) worker_.join();
}

void TargetFieldBuilds::Finish(NavigationField& field_a, NavigationField& field_b) {
  if (worker_.joinable()) worker_.join();
  field_a = std::move(fields_[0]);
  field_b = std::move(fields_[1]);
}

}  // namespace nevrin
