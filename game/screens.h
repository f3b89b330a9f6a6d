// The text screens: title, intro, death and win.
#pragma once

#include "game/game.h"

namespace nevrin {

inline constexpr int32_t kScreenWidth = 1920;
inline constexpr int32_t kScreenHeight = 1080;

void DrawLoadingScreen(const Game& game);
void RunTitleScreen(Game& game);
void RunIntroScreen(Game& game);
void RunDeathScreen(Game& game);
void RunWinScreen(Game& game);

}  // namespace nevrin
