// The headless host's sound: the mixer stepped by the virtual clock, its
// output appended to a WAV file, and a trace of every sound command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/wav_file_device.h"

namespace velkor::headless {

class HeadlessAudio {
 public:
  // Empty paths switch the output off. False when a file can't be opened.
  bool Open(const std::string& wav_path, const std::string& trace_path);
  // Mixes every 220-frame buffer that `elapsed_ns` of virtual time needs.
  void MixUntil(int64_t elapsed_ns);
  // Completes the WAV header and closes the files.
  void Finish();

 private:
  int64_t buffers_mixed_ = 0;
  WavWriter wav_;
};

// Frame counter and per-frame sample collection of the host.
int64_t CurrentFrame();
void AppendFrameSamples(const int16_t* samples, size_t count);

}  // namespace velkor::headless
