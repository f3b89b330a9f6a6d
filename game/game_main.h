// Start-up: the asset pack, the font, every image and sound bank and the two
// navigation fields, loaded once before the first game.
#pragma once

#include <string>

#include "game/game.h"
#include "game/sound_banks.h"

namespace nevrin {

inline constexpr const char* kFontFileName = "data/velkor_one_bmf.fnt";
inline constexpr const char* kLevelImageName = "data/level.tga";

// Loads every asset in order, showing the loading screen once.
void InitGame(Game& game);
// The sound banks in loading order (names and counts from kSoundBankNames).
struct BankSpec {
  SoundBank GameAssets::*bank;
  const char* pattern;
  int count;
};
extern const BankSpec kSoundBanks[kSoundBankCount];

// Resizes the bank to `count` sounds loaded (Ogg decoded) from the pack
// names made by formatting `pattern` with 0 to count - 1.
void LoadSoundBank(SoundBank& bank, const char* pattern, int count);

// The steps of InitGame after the pack and the loading screen, also used
// by the benchmarks to time them one by one.
void LoadRecordingsAndLevel(Game& game);
// The fourteen banks, on this thread and a helper; the log gets their lines
// in bank order, as from one thread.
void LoadSoundBanks(Game& game);
// The level image from the pack; an image larger than the game takes (its
// header's size) ends the program before it is decoded.
void LoadLevelImage(velkor::Sprite& image);
// Checks the level image, sets the grid and builds both fields.
void PrepareLevel(Game& game);
// InitGame's last two steps: starts building the fields of target A and
// target B, and makes target B the current one with its field the working
// field (readable through WorkingField once built).
void StartTargetFields(Game& game);
// The same, waiting for the fields.
void BuildTargetFields(Game& game);

}  // namespace nevrin
