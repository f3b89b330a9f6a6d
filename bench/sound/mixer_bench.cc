// The mixer against its budget: one 220-frame buffer is 5 ms of sound. No
// peer: the figure is the share of the 5 ms a buffer takes, and how many
// positional plays, still or moving, fit into it.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/positional_kernels.h"
#include "engine/sound/sound_mixer.h"
#include "sound/moving_sources.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

constexpr double kBufferSeconds = 0.005;

const Sound& NoiseSound() {
  static const Sound sound = [] {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(-8000, 8000);
    std::vector<int16_t> samples(2 * 44100 * 5);
    for (int16_t& s : samples) s = int16_t(sample(random));
    return test::PcmSound(samples, "noise.wav");
  }();
  return sound;
}

// Starts the plays with sources spread around a listener facing +z, each
// coordinate within `spread` of (0, 0, ahead).
void StartPlays(int positional, int plain, float spread = 20, float ahead = 0) {
  ResetSoundMixer();
  Transform listener;
  listener.orientation = {1, 0, 0, 0};
  Sound::SetListener(listener);
  std::mt19937 random(2);
  std::uniform_real_distribution<float> coordinate(-spread, spread);
  for (int i = 0; i < positional; ++i) NoiseSound().PlayAt(1.0f, {coordinate(random), 0, ahead + coordinate(random)});
  for (int i = 0; i < plain; ++i) NoiseSound().Play(0.1f);
}

// Keeps the plays from running out, outside the timed part.
void Rewind(benchmark::State& state, int64_t& buffers) {
  if (++buffers % 800 != 0) return;
  state.PauseTiming();
  for (SoundTask& entry : CurrentSoundMixer().playing_) {
    entry.position = 0;
    entry.ears[0] = entry.ears[1] = EarState{};
  }
  state.ResumeTiming();
}

void ReportBudget(benchmark::State& state, int positional_plays) {
  state.counters["share_of_5ms"] = benchmark::Counter(
      double(state.iterations()) * kBufferSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (positional_plays > 0) {
    // Positional plays that fit into one buffer's 5 ms at this cost per play.
    state.counters["plays_in_5ms"] = benchmark::Counter(
        double(state.iterations()) * positional_plays * kBufferSeconds, benchmark::Counter::kIsRate);
  }
}

// Mixes buffer after buffer of the plays started, then reports the budget.
void MixStartedPlays(benchmark::State& state, int positional_plays) {
  std::array<int16_t, kMixSamples> out;
  int64_t buffers = 0;
  for (auto _ : state) {
    MixSoundBuffer(out.data());
    benchmark::DoNotOptimize(out.data());
    Rewind(state, buffers);
  }
  ReportBudget(state, positional_plays);
  ResetSoundMixer();
}

// The game's heaviest moment: 64 positional and 16 plain plays, through the
// mixer's positional kernel (arg 0) and through the plain one (arg 1).
void BM_MixBuffer_64Positional16Plain(benchmark::State& state) {
  StartPlays(64, 16);
  if (state.range(0) != 0) SetPositionalMix(MixPositionalBothEarsPlain);
  state.SetLabel(state.range(0) != 0 ? "plain kernel" : "");
  MixStartedPlays(state, 0);
  SetPositionalMix(nullptr);
}
BENCHMARK(BM_MixBuffer_64Positional16Plain)->Arg(0)->Arg(1);

// Capacity: many positional plays in one buffer.
void BM_MixBuffer_Positional(benchmark::State& state) {
  const int plays = int(state.range(0));
  StartPlays(plays, 0);
  MixStartedPlays(state, plays);
}
BENCHMARK(BM_MixBuffer_Positional)->Arg(2000)->Arg(4000);

// Capacity with every play moving: each play has a sound of its own (0.1 s of
// noise, so that thousands fit in memory) and gets a SetPosition command
// every buffer, as a moving monster or a thrown object would; the commands go
// through the pool and queue like the game's. The plays restart outside the
// timed part before they run out.
void BM_MixBuffer_MovingPositional(benchmark::State& state) {
  const int plays = int(state.range(0));
  constexpr int kFrames = 4410;
  std::mt19937 random(4);
  std::uniform_int_distribution<int> sample(-8000, 8000);
  std::vector<Sound> sounds;
  sounds.reserve(size_t(plays));
  for (int i = 0; i < plays; ++i) {
    std::vector<int16_t> samples(2 * kFrames);
    for (int16_t& s : samples) s = int16_t(sample(random));
    sounds.push_back(test::PcmSound(samples, "noise.wav"));
  }
  MoveAndMix(state, sounds, 15);
  ReportBudget(state, plays);
  ResetSoundMixer();
}
BENCHMARK(BM_MixBuffer_MovingPositional)->Arg(2000)->Arg(5000);

}  // namespace
}  // namespace velkor
