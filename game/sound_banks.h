// The fourteen sound banks of the asset pack, in loading order: each bank's
// name pattern (formatted with 0 to count - 1) and its count. The game loads
// them by this table and the data tools make them by it.
#pragma once

namespace nevrin {

enum SoundBankIndex {
  kConcreteBank,
  kWetBank,
  kShallowBank,
  kDeepBank,
  kShotBank,
  kCasingBank,
  kCasingWaterBank,
  kMonsterDeathBank,
  kMonsterBank,
  kQuestBank,
  kDirectionBank,
  kDistanceBank,
  kStopBank,
  kAmbientBank,
  kSoundBankCount
};

struct SoundBankNames {
  const char* pattern;
  int count;
};

inline constexpr SoundBankNames kSoundBankNames[kSoundBankCount] = {
    {"data/concrete_walk_%d.wav", 25},
    {"data/wet_walk_%d.wav", 25},
    {"data/shallow_walk_%d.wav", 25},
    {"data/deep_walk_%d.wav", 25},
    {"data/shot_%d.wav", 3},
    {"data/casing_%d.wav", 6},
    {"data/casing_water_%d.wav", 3},
    {"data/monster_0_death_%d.wav", 6},
    {"data/monster_0_%d.wav", 4},
    {"data/nevrin_quest_%d.ogg", 8},
    {"data/zavize_h_%d.wav", 12},
    {"data/zavize_d_%d_1.wav", 31},
    {"data/zavize_stop_%d.wav", 3},
    {"data/ambient_%d.wav", 7},
};

}  // namespace nevrin
