// The radio: a clock direction and a distance to the waypoint, repeated when
// the waypoint moves on, and a stop call when the player goes astray.
#pragma once

#include "game/game.h"

namespace nevrin {

// Quiet: no direction, distance or quest 5/6 voice playing, no stop pending.
bool IsRadioQuiet(const Game& game);
// Step 1 of every frame of play while guidance is on.
void GuidanceStep(Game& game);
void AnnounceWaypoint(Game& game);
// Seconds of a sound decoded at load (0 for an empty or undecoded one).
double SoundLength(const velkor::Sound& sound);
// World distance from the player (height included) to the waypoint.
float DistanceToWaypoint(const Game& game);

}  // namespace nevrin
