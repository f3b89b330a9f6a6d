// The player: walking and turning blind, footsteps and the listener.
#pragma once

#include "game/game.h"

namespace nevrin {

inline constexpr float kWalkingSpeed = 1.11f;   // world units per second
inline constexpr float kFootstepVolume = 5.0f;

// Walking (Up/W forward, Down/S backward; backward wins when both are held).
// Sets game.moved_ when the position changed.
void Walk(Game& game, bool forward, bool backward);
// Left/A turns left, then Right/D turns right.
void Turn(Game& game, bool left, bool right);
// The footstep of a frame in which the player moved.
void Footstep(Game& game);
void UpdateListener(const Game& game);

}  // namespace nevrin
