// A file kept for streaming whose pages the decoder's seek cannot get past
// is refused when it is opened, before a seek can stall the mixer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/vorbis_header_check.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

// The last page claims granule position 0xFFFFFFFF: the decoder reads it as
// "no packet ends here", steps past it to the end of the data and there
// re-reads that same header for ever.
std::vector<uint8_t> LastPageEndingNoPacket() {
  return test::WithClaimedLength(test::EncodeOgg(test::TestTones(44100), 2, 44100), 0xFFFFFFFFu);
}

TEST(StreamSeekTest, APageEndingNoPacketIsFoundAndOrdinaryFilesHaveNone) {
  const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(44100), 2, 44100);
  EXPECT_FALSE(HasPageEndingNoPacket(ogg.data(), ogg.size()));
  const std::vector<uint8_t> bad = LastPageEndingNoPacket();
  EXPECT_TRUE(HasPageEndingNoPacket(bad.data(), bad.size()));
  // A capture pattern cut short at the end of the data is no page header.
  EXPECT_FALSE(HasPageEndingNoPacket(bad.data(), 9));
}

TEST(StreamSeekDeathTest, SuchAFileIsRefusedAtLoadAndWhenStreamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<uint8_t> bad = LastPageEndingNoPacket();
  Sound music;
  music.Load("music.ogg", false, &bad);
  ASSERT_TRUE(music.instance_);
  EXPECT_NE(music.StreamOpenFailure().find("decoder error 37"), std::string::npos) << music.StreamOpenFailure();
  // The decoded form does not seek and keeps its frames.
  Sound decoded;
  decoded.Load("music.ogg", true, &bad);
  EXPECT_TRUE(decoded.instance_);
  Sound copy = music;
  int16_t out[440];
  EXPECT_EXIT(copy.StreamOut(1000, 220, out, 440), ::testing::ExitedWithCode(1),
              "StreamOut encountered error: the file is damaged \\(decoder error 37\\) while opening sound file: "
              "\"music\\.ogg\"");
}

}  // namespace
}  // namespace velkor
