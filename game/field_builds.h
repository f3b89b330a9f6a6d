// The navigation fields of target A and target B, built on a worker thread
// from the moment the level is known: start-up goes on loading (and the title
// screen shows) meanwhile, and the first reader of the working field waits
// for them. Nothing reads a field before it is stored.
#pragma once

#include <thread>

#include "game/level.h"
#include "game/navigation.h"

namespace nevrin {

class TargetFieldBuilds {
 public:
  // `level` must stay alive and unchanged until Finish or destruction.
  TargetFieldBuilds(const Level& level, Cell target_a, Cell target_b);
  ~TargetFieldBuilds();  // waits for the worker
  TargetFieldBuilds(const TargetFieldBuilds&) = delete;
  TargetFieldBuilds& operator=(const TargetFieldBuilds&) = delete;

  // Waits for both fields and moves them out.
  void Finish(NavigationField& field_a, NavigationField& field_b);

 private:
  NavigationField fields_[2];
  std::thread worker_;
};

}  // namespace nevrin
