// The mixer against its budget: one 220-frame buffer is 5 ms of sound.
#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "engine/sound.h"
#include "engine/sound_mixer.h"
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

// Starts the plays with sources spread around a listener facing +z.
void StartPlays(int positional, int plain) {
  ResetSoundMixer();
  Transform listener;
  listener.orientation = {1, 0, 0, 0};
  Sound::SetListener(listener);
  std::mt19937 random(2);
  std::uniform_real_distribution<float> coordinate(-20, 20);
  for (int i = 0; i < positional; ++i) NoiseSound().PlayAt(1.0f, {coordinate(random), 0, coordinate(random)});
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

// The game's heaviest moment: 64 positional and 16 plain plays.
void BM_MixBuffer_64Positional16Plain(benchmark::State& state) {
  StartPlays(64, 16);
  std::array<int16_t, kMixSamples> out;
  int64_t buffers = 0;
  for (auto _ : state) {
    MixSoundBuffer(out.data());
    benchmark::DoNotOptimize(out.data());
    Rewind(state, buffers);
  }
  ReportBudget(state, 0);
  ResetSoundMixer();
}
BENCHMARK(BM_MixBuffer_64Positional16Plain);

// Capacity: many positional plays in one buffer.
void BM_MixBuffer_Positional(benchmark::State& state) {
  const int plays = int(state.range(0));
  StartPlays(plays, 0);
  std::array<int16_t, kMixSamples> out;
  int64_t buffers = 0;
  for (auto _ : state) {
    MixSoundBuffer(out.data());
    benchmark::DoNotOptimize(out.data());
    Rewind(state, buffers);
  }
  ReportBudget(state, plays);
  ResetSoundMixer();
}
BENCHMARK(BM_MixBuffer_Positional)->Arg(2000)->Arg(4000);

}  // namespace
}  // namespace velkor
