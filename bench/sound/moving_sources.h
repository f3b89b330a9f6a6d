// Moving sources shared by the sound benchmarks: where each circles, and the
// loop that moves every play and mixes a buffer.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_mixer.h"

namespace velkor {

// Source i circles the listener at its own radius and speed.
inline Vec3 CirclingPosition(int source, int64_t buffer) {
  const float radius = 2.0f + float(source % 13);
  const float angle = float(source) * 0.7f + float(buffer) * 0.005f * (1.0f + float(source % 5));
  return {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
}

// Plays every sound at its place around a listener facing +z, then per
// iteration gives each a SetPosition command and mixes one buffer. Every
// `restart_every` buffers the plays start again from their first frame,
// outside the timed part, so that they never run out.
inline void MoveAndMix(benchmark::State& state, const std::vector<Sound>& sounds, int64_t restart_every) {
  ResetSoundMixer();
  Transform listener;
  listener.orientation = {1, 0, 0, 0};
  Sound::SetListener(listener);
  const int count = int(sounds.size());
  for (int i = 0; i < count; ++i) sounds[size_t(i)].PlayAt(1.0f, CirclingPosition(i, 0));
  std::array<int16_t, kMixSamples> out;
  int64_t buffer = 0;
  for (auto _ : state) {
    ++buffer;
    for (int i = 0; i < count; ++i) sounds[size_t(i)].SetPosition(CirclingPosition(i, buffer));
    MixSoundBuffer(out.data());
    benchmark::DoNotOptimize(out.data());
    if (buffer % restart_every == 0) {
      state.PauseTiming();
      for (SoundTask& entry : CurrentSoundMixer().playing_) entry.ears[0] = entry.ears[1] = EarState{};
      state.ResumeTiming();
    }
  }
}

}  // namespace velkor
