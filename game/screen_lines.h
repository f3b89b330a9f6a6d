// The spoken lines of the title, intro, death and win screens, loaded from
// their own pack. Without that pack every line is empty and the screens stay
// exactly as they were: music and text only.
#pragma once

#include "engine/sound/sound.h"
#include "game/screen_line_names.h"

namespace nevrin {

struct ScreenLines {
  velkor::Sound title_;  // the name, headphones, the controls, "press any key"
  velkor::Sound intro_;  // the start prompt, once the intro recording has ended
  velkor::Sound death_;  // what happened, and Enter to go back to the menu
  velkor::Sound win_;
};

// Loads the lines from `file_name`. No file (or an empty one) leaves every
// line empty without a word; a damaged pack is logged and leaves them empty;
// a line the pack lacks, or cannot be read, is logged and stays empty.
void LoadScreenLines(ScreenLines& lines, const char* file_name = kScreenLinesPackFileName);

}  // namespace nevrin
