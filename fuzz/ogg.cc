// Sound::Load of Ogg bytes, decoded at load and streamed through StreamOut the
// way the mixer does it (including a jump back after the end).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound.h"
#include "engine/vorbis_header_check.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace {

// Files claiming more than this many frames are only streamed: decoding them
// whole would just measure the allocator.
constexpr unsigned kMaxDecodedFrames = 1u << 22;
constexpr int kMaxStreamCalls = 4000;

}  // namespace

// stb_vorbis leaks part of a rejected setup header (a codebook's length table)
// and asks malloc for sizes a header claims, relying on a null answer.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);

  // StreamOut ends the process on a file the decoder cannot open, and a
  // decode at load allocates what the file claims: look first.
  int error = 0;
  stb_vorbis* probe =
      velkor::VorbisCommentHeaderFits(data, size) ? stb_vorbis_open_memory(data, int(size), &error, nullptr) : nullptr;
  if (!probe) {
    velkor::Sound sound;
    sound.Load("fuzz.ogg", true, &bytes);  // must stay empty
    return 0;
  }
  const unsigned length = stb_vorbis_stream_length_in_samples(probe);
  stb_vorbis_close(probe);

  if (length <= kMaxDecodedFrames) {
    velkor::Sound decoded;
    decoded.Load("fuzz.ogg", true, &bytes);
  }

  velkor::Sound streamed;
  streamed.Load("fuzz.ogg", false, &bytes);
  velkor::Sound copy = streamed;  // the mixer streams its own copy
  int16_t out[440];
  int32_t position = 0;
  for (int call = 0; call < kMaxStreamCalls; ++call) {
    const int32_t n = copy.StreamOut(position, 220, out, 440);
    position += n;
    if (n < 220) break;
  }
  if (position > 0) copy.StreamOut(position / 2, 220, out, 440);
  return 0;
}
