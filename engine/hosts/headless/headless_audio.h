// The headless host's sound: the mixer stepped by the virtual clock, its
// output appended to a WAV file, and a trace of every sound command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/sound/wav_file_device.h"

namespace velkor::headless {

class HeadlessAudio {
 public:
  // Empty paths switch the output off. False when a file can't be created,
  // with `error` naming it and giving the system's reason.
  bool Open(const std::string& wav_path, const std::string& trace_path, std::string& error);
  // Mixes every 220-frame buffer that `elapsed_ns` of virtual time needs. A
  // write that fails (a full disk) is fatal: the run must not end as if the
  // files were whole.
  void MixUntil(int64_t elapsed_ns);
  // Completes the WAV header and closes the files. Returns what failed, with
  // the file and the system's reason, or an empty text when both are whole.
  std::string Finish();

 private:
  int64_t buffers_mixed_ = 0;
  WavWriter wav_;
};

// Frame counter and per-frame sample collection of the host.
int64_t CurrentFrame();
void AppendFrameSamples(const int16_t* samples, size_t count);

}  // namespace velkor::headless
