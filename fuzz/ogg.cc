// Sound::Load of Ogg bytes the way the game loads its sounds: decoded at load
// whatever length the file claims, and kept whole then streamed through
// StreamOut the way the mixer does it (including a jump back after the end).
// A file the decoder cannot open ends a streamed play with a fatal error,
// which here ends the run, not the process.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/sound.h"
#include "fuzz/support/fuzz_host.h"

namespace {

// The mixer asks for 220 frames every 5 ms; this many calls are 20 s of play.
constexpr int kMaxStreamCalls = 4000;

}  // namespace

// The decoder asks malloc for sizes a header claims and checks for a null
// answer, which the C library gives and the sanitizer must give too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);

  velkor::Sound decoded;
  decoded.Load("fuzz.ogg", true, &bytes);
  if (decoded.instance_) {
    // Touch every sample so a bad length shows up.
    volatile int64_t sum = 0;
    const int16_t* samples = decoded.instance_->GetWavData();
    for (int64_t i = 0; samples && i < decoded.instance_->FrameCount() * 2; ++i) sum = sum + samples[i];
  }

  velkor::Sound streamed;
  streamed.Load("fuzz.ogg", false, &bytes);
  velkor::Sound copy = streamed;  // the mixer streams its own copy
  velkor::fuzz::RunUntilFatal([&] {
    int16_t out[440];
    int32_t position = 0;
    for (int call = 0; call < kMaxStreamCalls; ++call) {
      const int32_t n = copy.StreamOut(position, 220, out, 440);
      position += n;
      if (n < 220) break;
    }
    if (position > 0) copy.StreamOut(position / 2, 220, out, 440);
  });
  return 0;
}
