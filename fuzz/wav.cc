// LoadWav on arbitrary bytes: every failure is a log line, never a read
// outside the input.
#include <cstddef>
#include <cstdint>

#include "engine/sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto instance = velkor::LoadWav(data, size);
  if (instance) {
    // Touch every output sample so a bad conversion shows up.
    volatile int64_t sum = 0;
    const int16_t* samples = instance->GetWavData();
    for (int64_t i = 0; i < instance->FrameCount() * 2; ++i) sum = sum + samples[i];
  }
  return 0;
}
