// Names of the spoken lines of the screens outside play, shared by the game
// and the data tools. They live in a pack of their own beside the asset pack.
#pragma once

namespace nevrin {

inline constexpr const char* kScreenLinesPackFileName = "data/screens.bor";

inline constexpr const char* kTitleLineName = "data/screen_title.wav";
inline constexpr const char* kIntroLineName = "data/screen_intro.wav";
inline constexpr const char* kDeathLineName = "data/screen_death.wav";
inline constexpr const char* kWinLineName = "data/screen_win.wav";

// In the pack's order.
inline constexpr const char* kScreenLineNames[] = {kTitleLineName, kIntroLineName, kDeathLineName, kWinLineName};

}  // namespace nevrin
