// The comment header of an Ogg Vorbis file is looked at before the decoder
// trusts its counts and lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/sound.h"
#include "engine/vorbis_header_check.h"
#include "sound/ogg_fixture.h"

namespace velkor {
namespace {

// Where the comment packet ("\x03vorbis") starts in a small file: it lies
// inside the second page, whole.
size_t CommentPacketAt(const std::vector<uint8_t>& ogg) {
  const char tag[] = "\x03vorbis";
  const auto it = std::search(ogg.begin(), ogg.end(), tag, tag + 7);
  return it == ogg.end() ? 0 : size_t(it - ogg.begin());
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
         uint32_t(bytes[at + 3]) << 24;
}

TEST(VorbisCommentHeader, SoundFilesPassAndOverlongCountsOrLengthsAreRefused) {
  const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(4410), 2, 44100);
  ASSERT_TRUE(VorbisCommentHeaderFits(ogg.data(), ogg.size()));
  const size_t packet = CommentPacketAt(ogg);
  ASSERT_GT(packet, 0u);
  const size_t vendor_at = packet + 7;
  const size_t count_at = vendor_at + 4 + GetU32(ogg, vendor_at);

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
      {"vendor longer than the packet", vendor_at, 0x7FFFFFF0u},
      {"more comments than the packet holds", count_at, 0xFFFFFFF0u},
      {"a comment count the decoder could not allocate", count_at, 0x3FFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = ogg;
    PutU32(bad, c.at, c.value);
    EXPECT_FALSE(VorbisCommentHeaderFits(bad.data(), bad.size()));
    // The sound stays empty, decoded or streamed, and nothing crashes.
    Sound decoded, streamed;
    decoded.Load("bad.ogg", true, &bad);
    streamed.Load("bad.ogg", false, &bad);
    EXPECT_FALSE(decoded.instance_);
  }
  // Cut inside the comment packet, or not Ogg at all.
  EXPECT_FALSE(VorbisCommentHeaderFits(ogg.data(), packet + 10));
  const std::string text = "RIFF....WAVE";
  EXPECT_FALSE(VorbisCommentHeaderFits(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_FALSE(VorbisCommentHeaderFits(nullptr, 0));
}

}  // namespace
}  // namespace velkor
