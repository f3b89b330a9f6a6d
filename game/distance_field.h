// Building a target's navigation field.
#pragma once

#include "game/level.h"
#include "game/navigation.h"

namespace nevrin {

// Casts rays of up to 23 cells in 48 directions from every queued cell,
// starting at the target; only ray ends join the queue.
NavigationField BuildDistanceField(const Level& level, Cell target);
// The same build with the check of which rays change anything in plain code,
// not SSE2: for the tests and the benchmark that weigh the two.
NavigationField BuildDistanceFieldPlain(const Level& level, Cell target);

}  // namespace nevrin
