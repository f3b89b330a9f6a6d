// Streaming a whole Ogg file the mixer's way (220 frames per call) against one
// straight decode of the same file.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/sound/sound.h"
#include "sound/ogg_fixture.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace velkor {
namespace {

constexpr int kFrames = 44100 * 10;

// Encoded on the first call and kept for the life of the program. Each benchmark calls this before
// its timed loop, so encoding is never timed and every one reads the same bytes.
const std::vector<uint8_t>& Music() {
  static const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(kFrames), 2, 44100);
  return ogg;
}

void BM_Stb_DecodeWhole(benchmark::State& state) {
  const std::vector<uint8_t>& ogg = Music();
  // Room for 2048 stereo frames more than expected, so a decode that runs long shows up in the
  // count check instead of being cut off at kFrames.
  std::vector<int16_t> out(size_t(kFrames) * 2 + 4096);
  for (auto _ : state) {
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(ogg.data(), int(ogg.size()), &error, nullptr);
    // The size passed is in shorts, but the result counts frames per channel, hence the comparison
    // with kFrames.
    const int n = stb_vorbis_get_samples_short_interleaved(decoder, 2, out.data(), int(out.size()));
    stb_vorbis_close(decoder);
    if (n != kFrames) state.SkipWithError("short decode");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Stb_DecodeWhole)->Unit(benchmark::kMillisecond);

void BM_StreamOut_Whole(benchmark::State& state) {
  Sound sound;
  sound.Load("music.ogg", false, &Music());
  int16_t out[440];
  for (auto _ : state) {
    Sound copy = sound;
    int32_t position = 0;
    // A short return marks the end: 441000 frames make 2004 full calls (440880 frames), then one
    // of 120 that leaves the loop.
    for (;;) {
      const int32_t n = copy.StreamOut(position, 220, out, 440);
      benchmark::DoNotOptimize(out);
      position += n;
      if (n < 220) break;
    }
    if (position != kFrames) state.SkipWithError("short stream");
  }
}
BENCHMARK(BM_StreamOut_Whole)->Unit(benchmark::kMillisecond);

// What a seek before every call costs: the reason the stream skips the seek
// to where the decoder already stands.
void BM_Stb_SeekEveryCall(benchmark::State& state) {
  const std::vector<uint8_t>& ogg = Music();
  int16_t out[440];
  for (auto _ : state) {
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(ogg.data(), int(ogg.size()), &error, nullptr);
    int position = 0;
    for (;;) {
      // The last seek goes to frame 440880, still inside the stream, because the 120-frame read
      // after it ends the loop.
      stb_vorbis_seek(decoder, unsigned(position));
      const int n = stb_vorbis_get_samples_short_interleaved(decoder, 2, out, 440);
      benchmark::DoNotOptimize(out);
      position += n;
      if (n < 220) break;
    }
    stb_vorbis_close(decoder);
  }
}
BENCHMARK(BM_Stb_SeekEveryCall)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkor
