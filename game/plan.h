// The plan: a copy of the level image with the player's start and footprints
// in red, shown in the top-right corner of the end screens.
#pragma once

#include "game/game.h"

namespace nevrin {

inline constexpr velkor::Rgba kFootprintColour{255, 64, 64, 255};

// A fresh copy of the level image.
void RemakePlan(Game& game);
void DrawStartMark(Game& game);
void DrawFootprint(Game& game);
// Top-right corner of the backbuffer; what does not fit is clipped.
void DrawPlanOnScreen(const Game& game);

}  // namespace nevrin
