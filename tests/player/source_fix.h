// Where a heard source lies relative to the head, found by fitting the ears'
// model to what each ear matched: the delay between the ears, the level of
// each ear (each ear hears best along its own facing, 60 degrees off ahead)
// and the low-pass that the head puts on sounds behind an ear. Ahead, both
// ears hear the sound unfiltered and their level ratio pins the angle down
// to a fraction of a degree; behind, the filters tell it from ahead.
#pragma once

#include <vector>

#include "player/growl_tracker.h"

namespace earplay {

struct SourceFix {
  double degrees = 0;   // to the left of straight ahead, in (-180, 180]
  double distance = 0;  // world units from the head's centre
  double cost = 0;      // misfit of the model, lower is better
};

// `volume` is the volume the game plays the source at.
SourceFix FixSource(const GrowlEstimate& heard, double volume);

// What the ears heard of one source with the head turned to `yaw` degrees.
struct Look {
  double yaw = 0;
  GrowlEstimate heard;
};
// The source's bearing as a yaw in the world (`degrees`), from looks taken
// with the head turned differently: how the delay between the ears changes
// with the head tells ahead from behind where one look cannot. The
// distance is that of the last look.
SourceFix FixSourceFromLooks(const std::vector<Look>& looks, double volume);

// The bearing ahead (within 70 degrees) whose level ratio between the ears
// is the one heard, for a source `distance` away; false when an ear's level
// is not positive. When no place explains delay and levels together, the
// levels alone point near the source far more often than the delay (58%
// against 35% within 10 degrees, measured on the player's tuning games).
bool AheadBearingFromLevels(const GrowlEstimate& heard, double distance, double* degrees);
// The bearing ahead that the delay between the ears alone gives.
double AheadBearingFromDelay(const GrowlEstimate& heard);

// How far off the facing a shot may pass and still hit a monster of radius
// 0.25 at `distance`, in degrees.
double HitHalfWidthDegrees(double distance);

}  // namespace earplay
