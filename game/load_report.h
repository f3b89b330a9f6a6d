// What the loading of the game's sounds tells the player and the log beyond
// what the engine's loaders say: a sound the game will be without gets one
// line naming it, and a streamed recording that cannot play stops the game
// before the title rather than when it first plays.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/sound/sound.h"

namespace nevrin {

// After `sound` was loaded from `bytes` (the pack's entry `name`): logs one
// line where the loader stayed silent (a missing or empty WAV file, an Ogg
// file that cannot be decoded at load), and ends the program with the
// stream's own fatal text when a file kept for streaming cannot be opened.
void ReportSoundLoad(const velkor::Sound& sound, const std::string& name, std::span<const uint8_t> bytes);

}  // namespace nevrin
