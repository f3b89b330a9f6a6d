// The mixer: a thread that applies the game's sound commands and mixes every
// playing sound into a ring of ten 5 ms buffers of an audio output device.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/math3d.h"
#include "engine/core/mpsc_queue.h"
#include "engine/sound/positional.h"
#include "engine/core/record_pool.h"
#include "engine/sound/sound.h"

namespace velkor {

class AudioDevice;

enum SoundAction : int32_t {
  kSoundActionPlay = 0,
  kSoundActionStop = 1,
  kSoundActionSetListener = 2,
  kSoundActionSetPosition = 3,
  kSoundActionPlayAt = 4,
};

constexpr int kMixFramesPerSecond = 44100;
constexpr int kMixFrames = 220;                // 5 ms
constexpr int kMixSamples = kMixFrames * 2;    // interleaved left, right
constexpr int kMixBufferCount = 10;

// A command from the game and, once applied, an entry of the playing list.
struct SoundTask {
  Sound sound;
  float volume = 1.0f;
  int32_t position = 0;  // frames already produced (non-positional plays)
  int32_t action = kSoundActionPlay;
  Transform transform;  // listener (set listener) or source position
  bool positional = false;
  EarState ears[2];
  // Playing entries only: the neighbours, in the playing list, of this entry
  // in the chain of plays of its SoundInstance; -1 at either end.
  int32_t previous_play = -1;
  int32_t next_play = -1;
};

class SoundMixer {
 public:
  SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  std::atomic<bool> quit_{false};
  // The device's underrun count, published by the mixer thread before each
  // buffer and after closing, so shutdown can log it without waiting.
  std::atomic<int64_t> underruns_{0};
  // What the count leaves out, from the device once it is open (see
  // AudioDevice::UnderrunCountScope).
  std::atomic<const char*> underrun_scope_{""};
  MpscQueue<SoundTask> queue_;
  RecordPool<SoundTask> pool_{1024};
  float master_volume_ = 0.7f;
  std::vector<SoundTask> playing_;
  Listener listener_;
  // Mixer-thread working storage.
  float mix_[kMixSamples] = {};
  int16_t stream_[kMixSamples] = {};
};

// The process-wide mixer, built before main.
SoundMixer& CurrentSoundMixer();

// Main thread: start the mixer thread once (detached) / ask it to finish and
// log the device's underrun count.
void StartSoundMixer();
void StopSoundMixer();

// Mixer thread: applies at most 4096 queued commands.
void ApplySoundTasks();
// Mixer thread (or a caller standing in for it): applies the queued commands
// and mixes the next 220 frames into `out` (440 samples).
void MixSoundBuffer(int16_t* out);
// The thread's body: plays into the host's audio device until quit.
void SoundMixerThreadFunction();
// The loop on a given device: open, mix buffer after buffer until the quit
// flag is set, close. A device that fails to open ends the process.
void RunSoundMixer(AudioDevice& device);

// Drops every play (their counts fall), empties the command queue and puts the
// listener back at the origin. Only while no mixer thread runs (tests, the
// headless host between runs).
void ResetSoundMixer();

// Mixes both ears of a positional entry into interleaved left/right floats.
// Tests and benchmarks may put another one in place (null restores the
// mixer's own); only while no mixer thread runs.
using PositionalMix = void (*)(SoundTask& entry, const Listener& listener, float* mix, int count);
void SetPositionalMix(PositionalMix mix);

// Called on the issuing thread for every command, before the mixer sees it.
using SoundCommandObserver = void (*)(const SoundTask& task);
void SetSoundCommandObserver(SoundCommandObserver observer);

}  // namespace velkor
