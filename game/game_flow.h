// One game from the title screen to the end screen, the story states and the
// order of everything in a frame of play.
#pragma once

#include "game/game.h"

namespace nevrin {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

enum class PlayOutcome { kGoOn, kDeath, kWin };

// Keys the play loop reads, gathered once per frame.
struct PlayKeys {
  bool forward = false;
  bool backward = false;
  bool left = false;
  bool right = false;
  bool enter_held = false;
  bool shoot = false;
  bool escape = false;
};
PlayKeys ReadPlayKeys();

void ResetGame(Game& game);
// Places the player, the first monster and the emitters; marks the start.
void SetUpGame(Game& game);
// Steps 1 to 15 of a frame of play (without EndFrame).
PlayOutcome PlayFrame(Game& game, const PlayKeys& keys);
// Paces to 60 frames per second, presents and measures dt.
void EndFrame(Game& game);
// Reset, title, intro, set-up, play loop, death or win screen.
void RunGame(Game& game);

}  // namespace nevrin
