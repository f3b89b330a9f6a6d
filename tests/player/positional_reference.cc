/*
 * Renders a mono recording through the engine's mixer as one positional sound and separates the
 * interleaved output into ears. The mixer's state outlives a call, so it is reset before and
 * after.
 */
#include "player/positional_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/sound/sound.h"
#include "engine/sound/sound_mixer.h"

namespace earplay {

Stereo MixAt(const std::vector<float>& mono, velkor::Vec3 source, const velkor::Transform& listener, float volume) {
  // The engine's own mixer, run by hand: one positional play, nothing else.
  velkor::ResetSoundMixer();
  velkor::Sound sound;
  sound.instance_ = std::make_shared<velkor::SoundInstance>();
  sound.instance_->data_.resize(mono.size() * 4);
  for (size_t i = 0; i < mono.size(); ++i) {
    // Clamped first, since converting an out-of-range float to int16_t is undefined.
    const auto s = static_cast<int16_t>(std::clamp(mono[i], -32767.0f, 32767.0f));
    // Each frame takes four bytes, the same sample twice: frame 3 fills bytes 12 to 15.
    std::memcpy(&sound.instance_->data_[i * 4], &s, 2);
    std::memcpy(&sound.instance_->data_[i * 4 + 2], &s, 2);
  }
  velkor::Sound::SetListener(listener);
  sound.PlayAt(volume, source);
  Stereo out;
  int16_t buffer[velkor::kMixSamples];
  while (out.left.size() < mono.size()) {
    velkor::MixSoundBuffer(buffer);
    for (int k = 0; k < velkor::kMixFrames; ++k) {
      out.left.push_back(buffer[2 * k]);
      out.right.push_back(buffer[2 * k + 1]);
    }
  }
  // The mixer delivers whole blocks, so the surplus is cut.
  out.left.resize(mono.size());
  out.right.resize(mono.size());
  velkor::ResetSoundMixer();
  return out;
}

}  // namespace earplay
