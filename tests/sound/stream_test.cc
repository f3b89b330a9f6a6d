#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/sound.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

TEST(StreamOut, Pcm) {
  std::vector<int16_t> samples(1000);
  // Each sample holds its own index, so a frame read from offset 10 must start with 20, 21; a
  // wrong offset shows up in the first value compared.
  for (int i = 0; i < 1000; ++i) samples[i] = int16_t(i);
  Sound sound = test::PcmSound(samples);
  // The extra two samples leave room for the guard check at out[440] after a full 220-frame read.
  int16_t out[442];
  const struct {
    int32_t offset, size, capacity, expected;
  } cases[] = {
      {0, 220, 440, 220}, {400, 220, 440, 100}, {500, 220, 440, 0}, {600, 220, 440, 0},
      {10, 5, 440, 5},    {10, 220, 101, 50},   {-1, 220, 440, 0},
  };
  // The 1000 samples are 500 frames, so offset 400 leaves 100 to deliver. An odd capacity is
  // rounded down to whole frames: 101 samples take 50. Offsets at the end, past it or below zero
  // give 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset << " " << c.size << " " << c.capacity);
    // The fill reads back as 0x5555, or 21845, far above the largest sample of 999, so a stray
    // write cannot pass for untouched memory.
    std::memset(out, 0x55, sizeof out);
    ASSERT_EQ(sound.StreamOut(c.offset, c.size, out, c.capacity), c.expected);
    for (int k = 0; k < c.expected * 2; ++k) ASSERT_EQ(out[k], c.offset * 2 + k);
    EXPECT_EQ(out[c.expected * 2], 0x5555);  // nothing written beyond
  }
  Sound empty = test::PcmSound(0, 0, 0);
  EXPECT_EQ(empty.StreamOut(0, 220, out, 440), 0);
}

class StreamOutVorbis : public ::testing::Test {
 protected:
  void SetUp() override {
    ogg_ = test::EncodeOgg(test::TestTones(kFrames), 2, 44100);
    decoded_.Load("whole.ogg", true, &ogg_);
    ASSERT_EQ(decoded_.instance_->FrameCount(), kFrames);
    streamed_.Load("streamed.ogg", false, &ogg_);
    ASSERT_EQ(streamed_.instance_->format_, kSoundDataVorbis);
  }
  // The mixer's view: a copy of the game's Sound.
  void ExpectFramesFrom(const int16_t* out, int32_t offset, int32_t n) {
    const int16_t* whole = decoded_.instance_->GetWavData();
    for (int k = 0; k < n * 2; ++k) ASSERT_EQ(out[k], whole[offset * 2 + k]) << "offset " << offset << " k " << k;
  }

  static constexpr int kFrames = 5000;  // 22 buffers of 220 and 160 frames
  std::vector<uint8_t> ogg_;
  Sound decoded_, streamed_;
};

TEST_F(StreamOutVorbis, PlaysThroughToTheEndAndReopens) {
  Sound copy = streamed_;
  EXPECT_EQ(copy.decoder_, nullptr);
  int16_t out[440];
  int32_t position = 0;
  for (;;) {
    const int32_t n = copy.StreamOut(position, 220, out, 440);
    ExpectFramesFrom(out, position, n);
    position += n;
    // The last read returns 160 frames. Leave before the next check, because that short read has
    // already closed the decoder.
    if (n < 220) break;
    EXPECT_NE(copy.decoder_, nullptr);
  }
  EXPECT_EQ(position, kFrames);
  EXPECT_EQ(copy.decoder_, nullptr);  // closed at the end

  // An earlier offset after the end opens a new decoder and plays from there.
  ASSERT_EQ(copy.StreamOut(1000, 220, out, 440), 220);
  ExpectFramesFrom(out, 1000, 220);
  EXPECT_NE(copy.decoder_, nullptr);
}

TEST_F(StreamOutVorbis, FollowsTheOffsetBackAndForth) {
  Sound copy = streamed_;
  int16_t out[440];
  // One copy serves all the offsets, so this covers consecutive reads, jumps back, a jump forward,
  // and 4780, where exactly 220 frames are left and the buffer is still full.
  for (int32_t offset : {0, 220, 440, 220, 0, 3000, 3220, 1234, 4780}) {
    const int32_t n = copy.StreamOut(offset, 220, out, 440);
    ASSERT_EQ(n, std::min(220, kFrames - offset));
    ExpectFramesFrom(out, offset, n);
  }
  // `size` is not used for streamed data: the capacity decides.
  ASSERT_EQ(copy.StreamOut(100, 10, out, 40), 20);
  ExpectFramesFrom(out, 100, 20);
}

TEST_F(StreamOutVorbis, CopiesShareDataNotDecoders) {
  Sound first = streamed_;
  int16_t out[440];
  ASSERT_EQ(first.StreamOut(0, 220, out, 440), 220);
  // Kept only to compare addresses after the moves; the Sound still owns the decoder.
  stb_vorbis* decoder = first.decoder_;
  ASSERT_NE(decoder, nullptr);

  Sound copy = first;
  // A copy starts without a decoder but shares the instance, so the encoded bytes are not
  // duplicated and each copy keeps its own position.
  EXPECT_EQ(copy.decoder_, nullptr);
  EXPECT_EQ(copy.instance_, first.instance_);
  EXPECT_EQ(copy.file_name_, "streamed.ogg");

  Sound moved = std::move(first);
  EXPECT_EQ(moved.decoder_, decoder);
  // The source must give up its pointer, otherwise two Sounds would hold the same decoder.
  EXPECT_EQ(first.decoder_, nullptr);
  // The moved decoder goes on where it stood.
  ASSERT_EQ(moved.StreamOut(220, 220, out, 440), 220);
  ExpectFramesFrom(out, 220, 220);

  copy = std::move(moved);  // assignment closes nothing it does not own
  EXPECT_EQ(copy.decoder_, decoder);
  copy.Clear();
  EXPECT_EQ(copy.decoder_, nullptr);
}

TEST(StreamOutDeathTest, FatalTexts) {
  // In this style the child process runs the test again from its start up to the statement that
  // must exit, instead of continuing from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int16_t out[440];
  // PcmSound is used here just to set the file name for the message; its instance is replaced by
  // one with the wanted format and bytes.
  auto sound_with = [](SoundDataFormat format, std::vector<uint8_t> bytes, const char* name) {
    Sound sound = test::PcmSound(0, 0, 0, name);
    auto instance = std::make_shared<SoundInstance>();
    instance->format_ = format;
    instance->data_ = std::move(bytes);
    sound.instance_ = instance;
    return sound;
  };
  Sound unknown = sound_with(SoundDataFormat(7), {1, 2}, "odd.ogg");
  EXPECT_EXIT(unknown.StreamOut(0, 220, out, 440), ::testing::ExitedWithCode(1),
              test::Literal("StreamOut encountered unknown SoundDataFormat: 7 file: \"odd.ogg\""));
  Sound empty = sound_with(kSoundDataVorbis, {}, "empty.ogg");
  EXPECT_EXIT(empty.StreamOut(0, 220, out, 440), ::testing::ExitedWithCode(1),
              test::Literal("StreamOut encountered error: the file is empty while opening sound file: \"empty.ogg\", "
                            "vorbis data: 0 size: 0"));
  // Parentheses matter: this is 100 bytes of value 7, matching "size: 100" below, whereas braces
  // would make a vector of two bytes.
  Sound garbage = sound_with(kSoundDataVorbis, std::vector<uint8_t>(100, 7), "bad.ogg");
  // Written as a regular expression by hand, since Literal would also escape the pattern that
  // accepts any nonzero decoder error number.
  EXPECT_EXIT(garbage.StreamOut(0, 220, out, 440), ::testing::ExitedWithCode(1),
              "StreamOut encountered error: the file is not Ogg Vorbis \\(decoder error [1-9][0-9]*\\) while opening "
              "sound file: \"bad\\.ogg\", vorbis data: not 0 size: 100");
}

struct DamagedOgg {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;  // a regular expression
};

// Files the decoder cannot open, each with the reason it is given in words.
std::vector<DamagedOgg> DamagedOggFiles(const std::vector<uint8_t>& good) {
  std::vector<uint8_t> damaged_setup = good;
  // The setup header follows the identification and comment headers on the
  // second page; spoil its start.
  const size_t second_page = [&] {
    for (size_t at = 4; at + 4 < good.size(); ++at)
      if (std::memcmp(good.data() + at, "OggS", 4) == 0) return at;
    return size_t{0};
  }();
  EXPECT_GT(second_page, 0u);
  for (size_t at = second_page + 60; at < second_page + 200 && at < damaged_setup.size(); ++at)
    damaged_setup[at] = 0xA5;
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
  wav.resize(200, 0);
  return {
      {"WAV bytes", wav, "the file is not Ogg Vorbis \\(decoder error [0-9]+\\)"},
      {"first page only", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(second_page)),
       "the file is damaged \\(decoder error [0-9]+\\)"},
      {"spoilt setup header", damaged_setup, "the file is damaged \\(decoder error [0-9]+\\)"},
  };
}

// A file kept for streaming is checked once at load: StreamOpenFailure gives
// the text StreamOut would end the program with, and says in words what is
// wrong with the file instead of the decoder's number alone.
TEST(StreamOpenFailure, SaysWhatIsWrongWithTheFile) {
  const std::vector<uint8_t> good = test::EncodeOgg(test::TestTones(4410), 2, 44100);
  for (const DamagedOgg& c : DamagedOggFiles(good)) {
    Sound sound;
    sound.Load("data/music.ogg", false, &c.bytes);
    ASSERT_FALSE(sound.IsEmpty()) << c.name;
    const std::string text = sound.StreamOpenFailure();
    EXPECT_THAT(text, ::testing::MatchesRegex(std::string("StreamOut encountered error: ") + c.reason +
                                              " while opening sound file: \"data/music\\.ogg\", vorbis data: not 0 "
                                              "size: " + std::to_string(c.bytes.size())))
        << c.name;
  }
  Sound sound;
  sound.Load("data/music.ogg", false, &good);
  EXPECT_EQ(sound.StreamOpenFailure(), "");
  sound.Load("data/push_1.wav", false, &good);  // not kept as Ogg bytes: nothing to open
  EXPECT_EQ(sound.StreamOpenFailure(), "");
}

// A file decoded at load that the decoder cannot open leaves an empty Sound
// that keeps the decoder's reason, so the load report need not open it again;
// copies keep it and the next load forgets it.
TEST(DecodeFailure, TheSoundKeepsTheDecodersReason) {
  const std::vector<uint8_t> good = test::EncodeOgg(test::TestTones(4410), 2, 44100);
  for (const DamagedOgg& c : DamagedOggFiles(good)) {
    Sound sound;
    sound.Load("data/intro.ogg", true, &c.bytes);
    EXPECT_TRUE(sound.IsEmpty()) << c.name;
    EXPECT_THAT(sound.DecodeFailure(), ::testing::MatchesRegex(c.reason)) << c.name;
    EXPECT_EQ(sound.DecodeFailure(), VorbisOpenProblem(c.bytes)) << c.name;
    const Sound copy = sound;
    EXPECT_EQ(copy.DecodeFailure(), sound.DecodeFailure()) << c.name;
    sound.Load("data/intro.ogg", true, &good);
    EXPECT_FALSE(sound.IsEmpty()) << c.name;
    EXPECT_EQ(sound.DecodeFailure(), "") << c.name;
  }
}

}  // namespace
}  // namespace velkor
