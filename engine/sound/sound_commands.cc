// The game's side of sound: every operation fills a pooled task and queues it
// for the mixer; nothing waits.
#include <atomic>

#include "engine/sound/sound.h"
#include "engine/sound/sound_mixer.h"

namespace velkor {

namespace {

std::atomic<SoundCommandObserver> g_sound_command_observer{nullptr};

// A record in its default state: pooled ones are reset before they go back.
SoundTask* TakeTask() {
  SoundTask* task = CurrentSoundMixer().pool_.Take();
  return task ? task : new SoundTask();
}

void Issue(SoundTask* task) {
  if (SoundCommandObserver observer = g_sound_command_observer.load(std::memory_order_relaxed)) observer(*task);
  CurrentSoundMixer().queue_.Push(task);
}

}  // namespace

void SetSoundCommandObserver(SoundCommandObserver observer) { g_sound_command_observer.store(observer); }

// A play of this sound: counted at once, so IsPlaying is true from here on.
static SoundTask* TakePlayTask(const Sound& sound, float volume) {
  SoundTask* task = TakeTask();
  task->sound = sound;
  task->volume = volume;
  task->position = 0;
  sound.instance_->play_count_.fetch_add(1);
  return task;
}

void Sound::Play(float volume) const {
  if (!instance_) return;
  SoundTask* task = TakePlayTask(*this, volume);
  task->action = kSoundActionPlay;
  Issue(task);
}

void Sound::PlayAt(float volume, Vec3 position) const {
  if (!instance_) return;
  SoundTask* task = TakePlayTask(*this, volume);
  task->positional = true;
  task->transform.position = position;
  task->action = kSoundActionPlayAt;
  Issue(task);
}

void Sound::Stop() const {
  if (!instance_) return;
  SoundTask* task = TakeTask();
  task->sound = *this;
  task->volume = 0;
  task->action = kSoundActionStop;
  Issue(task);
}

void Sound::SetPosition(Vec3 position) const {
  if (!instance_) return;
  SoundTask* task = TakeTask();
  task->sound = *this;
  task->transform.position = position;
  task->action = kSoundActionSetPosition;
  Issue(task);
}

void Sound::SetListener(const Transform& listener) {
  SoundTask* task = TakeTask();
  task->transform = listener;
  task->action = kSoundActionSetListener;
  Issue(task);
}

}  // namespace velkor
