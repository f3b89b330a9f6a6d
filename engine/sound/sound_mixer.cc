// The mixer: its thread, the commands it applies, and the mix of each buffer.
#include "engine/sound/sound_mixer.h"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/fatal.h"
#include "engine/host.h"
#include "engine/core/log.h"
#include "engine/sound/positional_kernels.h"

namespace velkor {

namespace {

constexpr int kMaxTasksPerBuffer = 4096;
constexpr int kBufferBytes = kMixSamples * 2;

// Built during static initialisation, so the mixer is ready before main.
[[maybe_unused]] SoundMixer& g_sound_mixer = CurrentSoundMixer();
std::atomic<bool> g_mixer_started{false};
PositionalMix g_positional_mix = MixPositionalBothEars;
// Chosen once: the fastest kernel this build has.
const PositionalRunMix g_run_mix = MixerPositionalRunMix();

// The plays of one SoundInstance form a chain through their entries'
// previous_play and next_play indices, starting at the instance's
// first_play_: a set-position command visits the plays of its own sound.

// Entry i has just joined the list: first in its sound's chain.
void LinkPlay(std::vector<SoundTask>& playing, size_t i) {
  SoundTask& entry = playing[i];
  entry.previous_play = -1;
  entry.next_play = -1;
  SoundInstance* instance = entry.sound.instance_.get();
  if (!instance) return;
  entry.next_play = instance->first_play_;
  if (entry.next_play >= 0) playing[size_t(entry.next_play)].previous_play = int32_t(i);
  instance->first_play_ = int32_t(i);
}

// The chain of entry i's sound goes round it.
void UnlinkPlay(std::vector<SoundTask>& playing, size_t i) {
  const SoundTask& entry = playing[i];
  SoundInstance* instance = entry.sound.instance_.get();
  if (!instance) return;
  if (entry.previous_play >= 0) {
    playing[size_t(entry.previous_play)].next_play = entry.next_play;
  } else {
    instance->first_play_ = entry.next_play;
  }
  if (entry.next_play >= 0) playing[size_t(entry.next_play)].previous_play = entry.previous_play;
}

// Entry i was moved here from elsewhere: its neighbours point at its new place.
void RelinkMoved(std::vector<SoundTask>& playing, size_t i) {
  const SoundTask& entry = playing[i];
  SoundInstance* instance = entry.sound.instance_.get();
  if (!instance) return;
  if (entry.previous_play >= 0) {
    playing[size_t(entry.previous_play)].next_play = int32_t(i);
  } else {
    instance->first_play_ = int32_t(i);
  }
  if (entry.next_play >= 0) playing[size_t(entry.next_play)].previous_play = int32_t(i);
}

// Removes playing entry i: its play ends, the last entry takes its place.
void RemovePlaying(std::vector<SoundTask>& playing, size_t i) {
  UnlinkPlay(playing, i);
  if (SoundInstance* instance = playing[i].sound.instance_.get()) instance->play_count_.fetch_sub(1);
  if (i + 1 != playing.size()) {
    playing[i] = std::move(playing.back());
    RelinkMoved(playing, i);
  }
  playing.pop_back();
}

void ApplyTask(SoundMixer& mixer, SoundTask& task) {
  std::vector<SoundTask>& playing = mixer.playing_;
  const SoundInstance* instance = task.sound.instance_.get();
  switch (task.action) {
    case kSoundActionPlayAt:
      task.positional = true;
      task.position = 0;
      task.ears[0] = task.ears[1] = EarState{};
      [[fallthrough]];
    case kSoundActionPlay:
      playing.push_back(std::move(task));
      LinkPlay(playing, playing.size() - 1);
      break;
    case kSoundActionStop:
      // The walk over the whole list keeps the order in which the entries
      // moved into the gaps mix, as when stops were first written.
      if (!instance || instance->first_play_ < 0) break;
      for (size_t i = 0; i < playing.size();) {
        if (playing[i].sound.instance_.get() == instance) {
          RemovePlaying(playing, i);
        } else {
          ++i;
        }
      }
      break;
    case kSoundActionSetListener:
      mixer.listener_.transform = task.transform;
      ComputeEars(mixer.listener_);
      break;
    case kSoundActionSetPosition:
      if (!instance) break;
      for (int32_t i = instance->first_play_; i >= 0; i = playing[size_t(i)].next_play) {
        playing[size_t(i)].transform = task.transform;
      }
      break;
    default:
      break;
  }
}

// A positional play ends when both ears have passed the end of its data.
bool PositionalEnded(const SoundTask& entry, double left_time, double right_time) {
  const SoundInstance* instance = entry.sound.instance_.get();
  const double frames = double(instance ? instance->FrameCount() : 0);
  return left_time * kMixFramesPerSecond >= frames && right_time * kMixFramesPerSecond >= frames;
}

// Whether a positional play ends with the buffer about to be mixed: its ears'
// times after it depend on nothing else.
bool EndsThisBuffer(const SoundTask& entry) {
  return PositionalEnded(entry, EarTimeAfter(entry.ears[0], kMixFrames), EarTimeAfter(entry.ears[1], kMixFrames));
}

}  // namespace

SoundMixer::SoundMixer() {
  for (uint32_t i = 0; i < pool_.Capacity(); ++i) pool_.GiveBack(new SoundTask());
  playing_.reserve(1024);
}

SoundMixer& CurrentSoundMixer() {
  static SoundMixer* mixer = new SoundMixer();  // never destroyed: the process just ends
  return *mixer;
}

void StartSoundMixer() {
  if (g_mixer_started.exchange(true)) return;
  std::thread(SoundMixerThreadFunction).detach();
}

void StopSoundMixer() {
  if (!g_mixer_started.exchange(false)) return;
  SoundMixer& mixer = CurrentSoundMixer();
  mixer.quit_.exchange(true);
  // The mixer thread is not waited for, so the count is the one it last published.
  *LogStream() << "Sound output underruns: " << mixer.underruns_.load() << mixer.underrun_scope_.load();
}

void ApplySoundTasks() {
  SoundMixer& mixer = CurrentSoundMixer();
  SoundTask* task = nullptr;
  for (int applied = 0; applied < kMaxTasksPerBuffer && mixer.queue_.Pop(&task); ++applied) {
    ApplyTask(mixer, *task);
    // Back to defaults, so a pooled record holds no sound data alive.
    *task = SoundTask();
    mixer.pool_.GiveBack(task);
  }
}

void MixSoundBuffer(int16_t* out) {
  SoundMixer& mixer = CurrentSoundMixer();
  ApplySoundTasks();
  const float master_volume = mixer.master_volume_;
  float* mix = mixer.mix_;
  std::fill(mix, mix + kMixSamples, 0.0f);

  std::vector<SoundTask>& playing = mixer.playing_;
  // Positional plays in a row go through the mixer's kernel together (the
  // same sums, faster), up to one that ends here: its removal brings the
  // last entry in between.
  const PositionalRunMix run_mix = g_positional_mix == MixPositionalBothEars ? g_run_mix : nullptr;
  size_t mixed_end = 0;  // the entries before it are mixed already
  for (size_t i = 0; i < playing.size();) {
    SoundTask& entry = playing[i];
    bool ended;
    if (entry.positional) {
      if (i < mixed_end) {
        // Mixed already.
      } else if (run_mix) {
        SoundTask* run[kPositionalRunPlays] = {&entry};
        int n = 1;
        while (n < kPositionalRunPlays && i + size_t(n) < playing.size() && playing[i + size_t(n)].positional &&
               !EndsThisBuffer(*run[n - 1])) {
          run[n] = &playing[i + size_t(n)];
          ++n;
        }
        run_mix(run, n, mixer.listener_, mix, kMixFrames);
        mixed_end = i + size_t(n);
      } else {
        g_positional_mix(entry, mixer.listener_, mix, kMixFrames);
      }
      ended = PositionalEnded(entry, entry.ears[0].time, entry.ears[1].time);
    } else {
      const int n = entry.sound.StreamOut(entry.position, kMixFrames, mixer.stream_, kMixSamples);
      const float volume = entry.volume;
      const int16_t* samples = mixer.stream_;
      for (int k = 0; k < n * 2; ++k) mix[k] += samples[k] * volume;
      entry.position += n;
      ended = n < kMixFrames;
    }
    if (ended) {
      // Only the last of a run can end; the entry that moves into its place
      // has not been mixed yet.
      if (i < mixed_end) mixed_end = i;
      RemovePlaying(playing, i);
    } else {
      ++i;
    }
  }

  for (int k = 0; k < kMixSamples; ++k) {
    const float v = master_volume * mix[k];
    out[k] = v < -32767.0f ? int16_t(-32767) : v >= 32767.0f ? int16_t(32767) : int16_t(v);
  }
}

void RunSoundMixer(AudioDevice& device) {
  SoundMixer& mixer = CurrentSoundMixer();
  const AudioOpenResult opened = device.Open(AudioFormat{}, kMixBufferCount, kBufferBytes);
  if (!opened.opened) FatalError(opened.failure_text.c_str());
  mixer.underrun_scope_.store(device.UnderrunCountScope());
  // Each buffer stays untouched from its Write until the device hands it back.
  // Used only for the buffers a device does not hand out itself.
  std::vector<int16_t> buffers(size_t(kMixBufferCount) * kMixSamples);
  int current = 0;
  while (!mixer.quit_.load()) {
    device.WaitUntilDone(current);
    int16_t* buffer = device.BufferToWrite(current);
    if (buffer == nullptr) buffer = buffers.data() + current * kMixSamples;
    mixer.underruns_.store(device.Underruns(), std::memory_order_relaxed);
    MixSoundBuffer(buffer);
    device.Write(current, buffer);
    current = (current + 1) % kMixBufferCount;
  }
  device.Close();
  mixer.underruns_.store(device.Underruns(), std::memory_order_relaxed);
}

void SoundMixerThreadFunction() {
  std::unique_ptr<AudioDevice> device = HostCreateAudioDevice();
  RunSoundMixer(*device);
}

void SetPositionalMix(PositionalMix mix) { g_positional_mix = mix ? mix : MixPositionalBothEars; }

void ResetSoundMixer() {
  SoundMixer& mixer = CurrentSoundMixer();
  SoundTask* task = nullptr;
  while (mixer.queue_.Pop(&task)) {
    // A play never applied still counts as requested.
    const bool play = task->action == kSoundActionPlay || task->action == kSoundActionPlayAt;
    if (play && task->sound.instance_) task->sound.instance_->play_count_.fetch_sub(1);
    *task = SoundTask();
    mixer.pool_.GiveBack(task);
  }
  while (!mixer.playing_.empty()) RemovePlaying(mixer.playing_, mixer.playing_.size() - 1);
  mixer.listener_ = Listener();
  mixer.quit_.store(false);
  mixer.underruns_.store(0);
  mixer.underrun_scope_.store("");
}

}  // namespace velkor
