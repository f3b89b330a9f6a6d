// The positional mix's kernels, beside each other for the mixer, its tests
// and its benchmarks: the plain one, frame by frame as the model reads, and
// the walk of a run of plays side by side in vector lanes, bit for bit the
// same. The mixer's kernel is chosen once, when the program starts.
#pragma once

namespace velkor {

struct SoundTask;
struct Listener;

// Plays mixed together by one call of a run kernel.
constexpr int kPositionalRunPlays = 8;

// Mixes `n` (1 to kPositionalRunPlays) plays into interleaved left/right
// floats: every float gets the plays' sums in the order the plays are given.
using PositionalRunMix = void (*)(SoundTask* const* plays, int n, const Listener& listener, float* mix, int count);

// Each play in turn, both ears, each frame's source frame from the model's
// double expression.
void MixPositionalRunPlain(SoundTask* const* plays, int n, const Listener& listener, float* mix, int count);
// Where SSE2 is there: once every ear's delay has settled, the run's ears
// walk their samples side by side, four to a vector (plain elsewhere).
void MixPositionalRunWalked(SoundTask* const* plays, int n, const Listener& listener, float* mix, int count);

// One play's both ears through the plain kernel (benchmarks weigh the
// mixer's kernel against it).
void MixPositionalBothEarsPlain(SoundTask& entry, const Listener& listener, float* mix, int count);

// The kernel the mixer uses.
PositionalRunMix MixerPositionalRunMix();

}  // namespace velkor
