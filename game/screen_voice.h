// A screen's spoken line while the screen waits for a key: said as soon as
// the screen lets it speak, said again after a calm pause once it has ended,
// and stopped when the screen is left. An empty line does nothing at all.
#pragma once

#include "engine/sound/sound.h"

namespace nevrin {

// The line's own volume. The music under it plays at 1.0 as well; the line's
// recording is made to stand above the music's drone and, summed with it at
// the master volume, to stay clear of full scale.
inline constexpr float kScreenLineVolume = 1.0f;
// Seconds of quiet between the end of a line and its next start.
inline constexpr double kScreenLinePause = 8.0;

class ScreenVoice {
 public:
  explicit ScreenVoice(const velkor::Sound& line) : line_(line) {}

  // Once a frame while the screen waits. `may_speak` false holds the line
  // back (a recording the player must hear first still plays); `now` is the
  // game clock in seconds.
  void Update(double now, bool may_speak);
  // The screen is left: a line that still plays stops at once.
  void Stop() const;

 private:
  velkor::Sound line_;
  bool spoken_ = false;
  bool quiet_ = false;  // the line has ended and quiet_since_ holds when
  double quiet_since_ = 0;
};

}  // namespace nevrin
