// An audio device that plays nothing and never fails: it opens for any
// format and every buffer is done at once. The mixer's output where there is
// nothing to hear (the headless host, whose clock mixes by itself; the fuzz
// targets; unit tests).
#pragma once

#include "engine/host.h"

namespace velkor {

class NullAudioDevice : public AudioDevice {
 public:
  AudioOpenResult Open(const AudioFormat&, int, int) override { return AudioOpened(); }
  void WaitUntilDone(int) override {}
  void Write(int, const int16_t*) override {}
  void Close() override {}
};

}  // namespace velkor
