// The synthesised sound effects. Each call with the same arguments gives the
// same samples; levels are set for the volumes the game plays them at.
#pragma once

#include "tools/datakit/signal.h"

namespace nevrin::data {

enum class Surface { kConcrete, kWetFloor, kShallowWater, kDeepWater };

Signal MakeFootstep(Surface surface, int variation);
StereoSignal MakeShot(int variation);
Signal MakeCasing(int variation);
Signal MakeCasingInWater(int variation);
Signal MakeMonsterDeath(int variation);
Signal MakeGrowl(int variation);
// Loops that repeat without a seam; index = the ambient bank's index.
Signal MakeAmbientLoop(int index);
Signal MakePush(int variation);

// Peak levels (full scale = 1). The game plays footsteps and the first death
// sound at 5.0 and growls at 2.0 under a master of 0.7, and a casing lands
// 0.1 m ahead of the ears, where the positional gain is about 3. These keep
// the loudest moment of play (a shot, its casing, a footstep and a monster one
// metre away, growling or dying) about 1 dB below full scale in the mix.
inline constexpr float kFootstepPeak = 0.1f;
inline constexpr float kDeathPeak = 0.12f;
inline constexpr float kGrowlPeak = 0.45f;
inline constexpr float kShotPeak = 0.5f;
inline constexpr float kCasingPeak = 0.1f;
inline constexpr float kPushPeak = 0.5f;

}  // namespace nevrin::data
