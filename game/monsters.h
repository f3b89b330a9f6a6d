// Monsters: heard, never seen. Creation, the shot, the chase and the growls.
#pragma once

#include "game/game.h"

namespace nevrin {

inline constexpr float kChaseSpeed = 0.5f;
inline constexpr float kCatchDistance = 0.01f;
inline constexpr float kCasingDropOffset = 0.1f;

// May add one chasing monster at the far end of a long straight run of
// reachable cells from the player.
void SpawnMonster(Game& game);
// Space: the shot along the player's facing; may change state 1 to 2 and
// counts kills in state 3.
void Shoot(Game& game);
// Dead monsters near the player may change state 2 to 3; chasing monsters
// move. Returns true when a monster caught the player.
bool MonsterPass(Game& game);
void MonsterVoices(Game& game);

}  // namespace nevrin
