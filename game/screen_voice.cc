/*
 * Works as a small state machine around one sound, advanced by one Update a frame.
 */
#include "game/screen_voice.h"

namespace nevrin {

void ScreenVoice::Update(double now, bool may_speak) {
  if (line_.IsEmpty()) return;
  if (line_.IsPlaying()) {
    quiet_ = false;
    return;
  }
  // Only the first quiet frame stamps the time: an end seen at 20.0 allows the next start at 28.0.
  if (spoken_ && !quiet_) {
    quiet_ = true;
    quiet_since_ = now;
  }
  if (!may_speak || (spoken_ && now - quiet_since_ < kScreenLinePause)) return;
  line_.Play(kScreenLineVolume);
  spoken_ = true;
  quiet_ = false;
}

void ScreenVoice::Stop() const {
  if (line_.IsPlaying()) line_.Stop();
}

}  // namespace nevrin
