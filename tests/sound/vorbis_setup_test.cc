// Setup headers the decoder refuses only after building tables for what a
// codebook claims are refused before it runs, with the decoder's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/vorbis_setup_check.h"
#include "sound/ogg_fixture.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace velkor {
namespace {

// A file made by the encoder whose first codebook is rewritten from its sync
// pattern on with the given fields (value, bit count), least significant bit
// first as the decoder reads them; the codebook count stays, so the encoder's
// later codebooks (now misaligned) follow.
std::vector<uint8_t> WithFirstCodebook(std::initializer_list<std::pair<uint32_t, int>> fields,
                                       bool zeros_after = false) {
  std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(4410), 2, 44100);
  const char tag[] = "\x05vorbis";
  const auto setup = std::search(ogg.begin(), ogg.end(), tag, tag + 7);
  EXPECT_NE(setup, ogg.end());
  size_t bit = size_t(setup - ogg.begin() + 8) * 8;  // past the type, "vorbis" and the count
  for (const auto& [value, count] : fields) {
    for (int i = 0; i < count; ++i, ++bit) {
      uint8_t& byte = ogg[bit / 8];
      byte = uint8_t((byte & ~(1u << (bit % 8))) | ((value >> i) & 1u) << (bit % 8));
    }
  }
  if (zeros_after) std::fill(ogg.begin() + ptrdiff_t((bit + 7) / 8), ogg.end(), 0);
  return ogg;
}

const std::pair<uint32_t, int> kSync[] = {{0x42, 8}, {0x43, 8}, {0x56, 8}};

int DecoderError(const std::vector<uint8_t>& ogg) {
  int error = 0;
  stb_vorbis* decoder = stb_vorbis_open_memory(ogg.data(), int(ogg.size()), &error, nullptr);
  if (decoder) stb_vorbis_close(decoder);
  return decoder ? 0 : error;
}

TEST(VorbisSetup, EncodedFilesAreLeftToTheDecoder) {
  for (int frames : {1, 4410, 300000}) {
    const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(frames), 2, 44100);
    EXPECT_EQ(VorbisSetupRejection(ogg.data(), ogg.size()), 0) << frames;
    EXPECT_EQ(VorbisOpenProblem(ogg), "") << frames;
  }
}

// 16 million entries of 5 bits each claimed in a packet of a few kB, the
// rest of the file zeros: the decoder gives each entry length 1 (zeros, then
// nothing once the packet ends), builds tables for all of them and only then
// finds that no more than two codes can be that short.
TEST(VorbisSetup, AHugeCodebookIsRefusedWithTheDecodersCode) {
  const std::vector<uint8_t> ogg =
      WithFirstCodebook({kSync[0], kSync[1], kSync[2], {2, 16}, {0xFFFFFF, 24}, {0, 1}, {0, 1}}, true);
  EXPECT_EQ(VorbisSetupRejection(ogg.data(), ogg.size()), VORBIS_invalid_setup);
  EXPECT_EQ(DecoderError(ogg), VORBIS_invalid_setup);  // the decoder's own verdict, the slow way
}

TEST(VorbisSetup, RefusalsTheDecoderReachesWithTablesItWouldLeakOrOverrun) {
  struct Case {
    const char* name;
    std::vector<uint8_t> ogg;
  };
  const Case cases[] = {
      // A sparse codebook of 16 million entries whose first length is 32:
      // the decoder refuses it and keeps the 16 MB of lengths it had taken.
      {"sparse length 32", WithFirstCodebook({kSync[0], kSync[1], kSync[2], {2, 16}, {0xFFFFFF, 24}, {0, 1}, {1, 1},
                                              {1, 1}, {31, 5}})},
      // 15790321 entries of 68 dimensions with a lookup table of type 1: the
      // decoder's table size, 4 x entries x dimensions, is cut to an int of 16
      // bytes, and it writes 32 values into it before its divisor check.
      {"multiplicand table cut to an int",
       WithFirstCodebook({kSync[0], kSync[1], kSync[2], {68, 16}, {15790321, 24}, {1, 1}, {23, 5}, {15790321, 24},
                          {1, 4}, {0, 32}, {0, 32}, {0, 4}, {0, 1}, {0, 1}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VorbisSetupRejection(c.ogg.data(), c.ogg.size()), VORBIS_invalid_setup) << c.name;
    EXPECT_NE(VorbisOpenProblem(c.ogg).find("decoder error 20"), std::string::npos) << c.name;
    Sound sound;
    sound.Load("bad.ogg", true, &c.ogg);
    EXPECT_FALSE(sound.instance_) << c.name;
  }
}

}  // namespace
}  // namespace velkor
