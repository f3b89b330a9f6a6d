// A file kept for streaming whose pages the decoder's seek cannot get past
// is refused when it is opened, before a seek can stall the mixer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/vorbis_header_check.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"
#include "support/test_host.h"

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

// A damaged file from the fuzz seeds on which the decoder's seek skips more
// of its frame than the frame holds: its next read used to move the output
// pointer backwards and write before the mixer's buffer.
TEST(StreamSeekTest, ASeekPastItsFrameWritesNothingBeforeTheBuffer) {
  const std::string text =
      test::ReadWholeFile(std::string(VELKOR_SOURCE_DIR) + "/fuzz/corpus/ogg/stream_seek_past_its_frame");
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  ASSERT_FALSE(bytes.empty());
  Sound streamed;
  streamed.Load("music.ogg", false, &bytes);
  ASSERT_TRUE(streamed.instance_);
  constexpr int kGuard = 4096;
  constexpr int16_t kUntouched = 0x5A5A;
  std::vector<int16_t> area(kGuard + 440 + kGuard, kUntouched);
  int16_t* out = area.data() + kGuard;
  int32_t position = 0;
  for (int call = 0; call < 10000; ++call) {
    const int32_t n = streamed.StreamOut(position, 220, out, 440);
    position += n;
    if (n < 220) break;
  }
  if (position > 0) streamed.StreamOut(position / 2, 220, out, 440);
  for (int i = 0; i < kGuard; ++i) ASSERT_EQ(area[i], kUntouched) << "written " << kGuard - i << " samples before";
  for (size_t i = kGuard + 440; i < area.size(); ++i) ASSERT_EQ(area[i], kUntouched) << "written past the end";
}

}  // namespace
}  // namespace velkor
