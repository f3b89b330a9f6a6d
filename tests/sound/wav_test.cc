/*
 * Feeds hand-built WAV bytes to LoadWav and whole files or byte vectors to Sound::Load, then
 * checks the resulting samples, the logged lines and the state left behind. The WAV tests start
 * from MakeWav's output and patch or cut it at fixed byte offsets, so they depend on its layout:
 * the "fmt " subchunk at byte 12 and the "data" subchunk at 36. Refusals compare the complete list
 * of logged lines, so an extra message fails a test just as a missing one does. Names that
 * Sound::Load treats as fatal end the process and therefore run in a death test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/sound.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"
#include "support/test_host.h"

namespace velkor {
namespace {

using test::LoggedLines;
using test::MakeWav;

// Writes each sample low byte first, as WAV stores it. The cast to uint16_t before the shift keeps
// the sign bits out of the high byte: -2 is 0xFFFE and becomes FE FF.
std::vector<uint8_t> Le16(std::initializer_list<int16_t> samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    out.push_back(uint8_t(s));
    out.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return out;
}

// Reads the stored bytes as 16-bit values in the host's own byte order. memcpy is used because a
// byte buffer may not be read through an int16_t pointer without breaking the aliasing rules.
std::vector<int16_t> Samples(const SoundInstance& instance) {
  std::vector<int16_t> out(instance.data_.size() / 2);
  std::memcpy(out.data(), instance.data_.data(), instance.data_.size());
  return out;
}

std::shared_ptr<SoundInstance> Parse(const std::vector<uint8_t>& file) { return LoadWav(file.data(), file.size()); }

struct ConversionCase {
  const char* name;
  std::vector<uint8_t> file;
  std::vector<int16_t> expected;  // interleaved output
};

// Output is interleaved left and right, so a mono sample appears twice. 8-bit input is unsigned
// around 128 and is scaled by 256: 255 gives (255 - 128) * 256 = 32512, 0 gives -32768, and 127
// gives -256.
TEST(LoadWav, ConvertsToStereo16At44100) {
  // Frames are found by stepping block align bytes, not by the size of the samples. With a 2-byte
  // frame and a block align of 4, the 99s fall into the gap and are skipped. Five bytes of 4-byte
  // frames hold one whole frame, and the rest is dropped. For the rate, 3 frames at 30000 Hz make
  // 3 * 44100 / 30000 = 4.41, cut to 4.
  const ConversionCase cases[] = {
      {"16-bit stereo", MakeWav(2, 44100, 16, Le16({1, -2, 300, -400})), {1, -2, 300, -400}},
      {"16-bit mono", MakeWav(1, 44100, 16, Le16({-32768, 32767})), {-32768, -32768, 32767, 32767}},
      {"8-bit mono", MakeWav(1, 44100, 8, {128, 255, 0}), {0, 0, 32512, 32512, -32768, -32768}},
      {"8-bit stereo", MakeWav(2, 44100, 8, {129, 127}), {256, -256}},
      {"third channel ignored", MakeWav(3, 44100, 16, Le16({5, 6, 7, 8, 9, 10})), {5, 6, 8, 9}},
      {"padded block", MakeWav(1, 44100, 16, Le16({11, 99, 12, 99}), 4), {11, 11, 12, 12}},
      {"22050 Hz doubles", MakeWav(1, 22050, 16, Le16({1, 2})), {1, 1, 1, 1, 2, 2, 2, 2}},
      // 3 frames at 30000 Hz: 4 output frames from source frames 0, 0, 1, 2.
      {"30000 Hz", MakeWav(1, 30000, 16, Le16({1, 2, 3})), {1, 1, 1, 1, 2, 2, 3, 3}},
      // 88200 Hz keeps every second frame.
      {"88200 Hz", MakeWav(1, 88200, 16, Le16({1, 2, 3, 4})), {1, 1, 3, 3}},
      // A block align below the frame's bytes: only whole frames inside the data.
      {"overlapping blocks", MakeWav(2, 44100, 16, Le16({1, 2, 3, 4}), 2), {1, 2, 2, 3, 3, 4}},
      {"one byte short", MakeWav(2, 44100, 16, {1, 0, 2, 0, 3}), {1, 2}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto instance = Parse(c.file);
    // Stops the whole test on a null result, because the lines below dereference it.
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->format_, kSoundDataPcm);
    EXPECT_EQ(Samples(*instance), c.expected);
  }
}

TEST(LoadWav, LongFilesKeepEveryFrame) {
  std::vector<int16_t> mono(1000);
  // The values run from -3000 to 3993 without a repeat, so a lost, doubled or shifted frame shows
  // up as a wrong sample.
  for (int i = 0; i < 1000; ++i) mono[i] = int16_t(i * 7 - 3000);
  std::vector<uint8_t> data(mono.size() * 2);
  std::memcpy(data.data(), mono.data(), data.size());

  auto same_rate = Parse(MakeWav(1, 44100, 16, data));
  ASSERT_NE(same_rate, nullptr);
  ASSERT_EQ(same_rate->FrameCount(), 1000);
  auto half_rate = Parse(MakeWav(1, 22050, 16, data));
  ASSERT_NE(half_rate, nullptr);
  ASSERT_EQ(half_rate->FrameCount(), 2000);
  const int16_t* a = same_rate->GetWavData();
  const int16_t* b = half_rate->GetWavData();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(a[i * 2], mono[i]);
    ASSERT_EQ(a[i * 2 + 1], mono[i]);
    // At half the rate, source frame i fills output frames 2i and 2i + 1. The index j counts
    // frames, hence j * 2 for the left sample.
    for (int j : {2 * i, 2 * i + 1}) ASSERT_EQ(b[j * 2], mono[i]) << j;
  }
}

TEST(LoadWav, SubchunkWalk) {
  // An odd-sized chunk before "fmt " is followed directly, without padding;
  // a second "data" replaces the first.
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                               'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'};
  auto append = [&](std::vector<uint8_t> bytes) { file.insert(file.end(), bytes.begin(), bytes.end()); };
  // This "data" comes before "fmt " and holds the single sample 9. If the walk stopped at the
  // first "data", the result would be 9, 9 instead of 7, 7, 8, 8.
  append({'d', 'a', 't', 'a', 2, 0, 0, 0, 9, 0});
  const std::vector<uint8_t> header = MakeWav(1, 44100, 16, {});
  // Bytes 12 to 35 are the complete "fmt " subchunk: 8 bytes of tag and size, then 16 of body.
  append(std::vector<uint8_t>(header.begin() + 12, header.begin() + 36));
  append({'d', 'a', 't', 'a', 4, 0, 0, 0, 7, 0, 8, 0});
  // The RIFF size leaves out its own 8-byte head and has to be set after the last append, since
  // LoadWav refuses a size larger than the file.
  const uint32_t chunk_size = uint32_t(file.size() - 8);
  std::memcpy(file.data() + 4, &chunk_size, 4);
  auto instance = Parse(file);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(Samples(*instance), (std::vector<int16_t>{7, 7, 8, 8}));
}

// RIFF files as common tools write them: a pad byte after each odd-sized
// body, not counted in its size. A file is read as before whenever the
// unpadded walk reads it; these were refused.
TEST(LoadWav, PaddedOddSubchunks) {
  struct Chunk {
    const char* tag;
    std::vector<uint8_t> body;
    // Only matters for a body of odd length; false leaves the pad byte out, as some of the cases
    // need.
    bool pad = true;
  };
  auto riff = [](std::vector<Chunk> chunks) {
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& chunk : chunks) {
      file.insert(file.end(), chunk.tag, chunk.tag + 4);
      // The size goes out low byte first and counts the body alone, even when a pad byte follows.
      for (int shift = 0; shift < 32; shift += 8) file.push_back(uint8_t(chunk.body.size() >> shift));
      file.insert(file.end(), chunk.body.begin(), chunk.body.end());
      if (chunk.pad && chunk.body.size() % 2) file.push_back(0);
    }
    const uint32_t chunk_size = uint32_t(file.size() - 8);
    std::memcpy(file.data() + 4, &chunk_size, 4);
    return file;
  };
  auto fmt = [](int bits) {
    const std::vector<uint8_t> header = MakeWav(1, 44100, bits, {});
    // Takes the 16 body bytes only, because riff writes the tag and size itself.
    return Chunk{"fmt ", std::vector<uint8_t>(header.begin() + 20, header.begin() + 36)};
  };
  // The body is 4 + 4 + 4 + 3 = 15 bytes, odd on purpose so that a pad byte follows it.
  const Chunk list{"LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 3, 0, 0, 0, 'a', 'b', 'c'}};
  const Chunk odd_data{"data", {128, 255, 0}};
  const std::vector<int16_t> odd_samples = {0, 0, 32512, 32512, -32768, -32768};
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<int16_t> expected;
  } cases[] = {
      {"metadata before fmt", riff({list, fmt(16), {"data", Le16({5, 6})}}), {5, 5, 6, 6}},
      {"metadata between fmt and data", riff({fmt(16), list, {"data", Le16({5, 6})}}), {5, 5, 6, 6}},
      {"odd data before metadata", riff({fmt(8), odd_data, list}), odd_samples},
      {"odd data, then another data", riff({fmt(8), odd_data, {"data", {1, 2}}}), {-32512, -32512, -32256, -32256}},
      {"two odd chunks before data", riff({list, {"junk", {1}}, fmt(16), {"data", Le16({7})}}), {7, 7}},
      // The last pad byte missing from the file and from the RIFF size.
      {"odd data last, unpadded", riff({fmt(8), {"data", {128, 255, 0}, false}}), odd_samples},
      {"odd data last, padded", riff({fmt(8), odd_data}), odd_samples},
      // Read without pads as before, although a pad walk would go astray.
      {"unpadded odd chunk before data", riff({fmt(16), {"LIST", {'a'}, false}, {"data", Le16({9})}}), {9, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<SoundInstance> instance;
    const auto lines = LoggedLines([&] { instance = Parse(c.file); });
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_NE(instance, nullptr);
    // The null check keeps a failed case from crashing the test, so the remaining cases still run.
    if (instance) EXPECT_EQ(Samples(*instance), c.expected);
  }
  // Padded in one place and not in another: neither walk reads it, and the
  // message is the one it always had.
  const std::vector<uint8_t> mixed = riff({list, {"junk", {1}, false}, fmt(16), {"data", Le16({7})}});
  // In "mixed", the unpadded walk takes the pad after "LIST" as the start of a tag and reads the
  // size from 'k', 1, 0, 0, which is 363 and more than is left. The padded walk skips the 'f' of
  // "fmt " and reads 0, 0, 0, 1, about 16 million.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;
  } refused[] = {
      {"mixed", mixed, "Error in LoadWav, subchunk_size is larger than the remaining part of the chunk."},
      {"no data after a padded chunk", riff({fmt(16), list}), "Error in LoadWav, no data subchunk found."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<SoundInstance> instance;
    const auto lines = LoggedLines([&] { instance = Parse(c.file); });
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{c.message});
  }
}

TEST(LoadWav, RejectionsInOrder) {
  // 48 bytes long: a 44-byte header and two samples, with a RIFF size of 40. The cases below sit
  // right at the limits: a RIFF size of 41 is one too many, and so is a "fmt " size of 29, as 28
  // bytes follow that field.
  const std::vector<uint8_t> good = MakeWav(1, 44100, 16, Le16({1, 2}));
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> file = good;
    std::copy(bytes.begin(), bytes.end(), file.begin() + at);
    return file;
  };
  std::vector<uint8_t> fmt18 = MakeWav(1, 44100, 16, Le16({1, 2}));
  // A longer "fmt " needs three matching edits: its own size, two extra bytes at the end of its
  // body, and the RIFF size. Without the last, the chunk would end two bytes before the file does.
  fmt18[16] = 18;
  fmt18.insert(fmt18.begin() + 36, {0, 0});
  fmt18[4] += 2;
  const std::vector<uint8_t> only_data = {'R', 'I', 'F', 'F', 14, 0, 0, 0, 'W', 'A', 'V', 'E',
                                          'd', 'a', 't', 'a', 2, 0, 0, 0, 1, 0};
  std::vector<uint8_t> only_fmt(good.begin(), good.begin() + 36);
  // 36 bytes less the 8-byte head, so the shortened file passes the RIFF size check and fails only
  // for its missing "data".
  only_fmt[4] = 28;

  const struct {
    std::vector<uint8_t> file;
    const char* message;
  } cases[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + 11), "Error in LoadWav, size is too small."},
      {with(0, {'R', 'I', 'F', 'X'}), "Error in LoadWav, chunk_id is not RIFF."},
      {with(4, {41, 0, 0, 0}), "Error in LoadWav, chunk_size is too large."},
      {with(8, {'W', 'A', 'V', 'F'}), "Error in LoadWav, format is not WAVE."},
      {with(4, {12, 0, 0, 0}), "Error in LoadWav, no fmt subchunk found."},
      {with(16, {29, 0, 0, 0}), "Error in LoadWav, subchunk_size is larger than the remaining part of the chunk."},
      {with(40, {0xff, 0xff, 0xff, 0xff}), "Error in LoadWav, subchunk_size is larger than the remaining part of the chunk."},
      {fmt18, "Error in LoadWav, fmt subchunk_size is not 16."},
      {only_data, "Error in LoadWav, no fmt subchunk found."},
      {only_fmt, "Error in LoadWav, no data subchunk found."},
      // An empty "data" at the very end is never reached: 8 bytes remain.
      {MakeWav(1, 44100, 16, {}), "Error in LoadWav, no data subchunk found."},
      {MakeWav(1, 44100, 16, {1}), "Error in LoadWav, unexpected nullptr from GetWavData"},
      // 1 frame at 48000 Hz makes 0 output frames.
      {MakeWav(1, 48000, 16, Le16({1})), "Error in LoadWav, unexpected nullptr from GetWavData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::shared_ptr<SoundInstance> instance;
    const auto lines = LoggedLines([&] { instance = Parse(c.file); });
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{c.message});
  }

  // The format checks come in a fixed order: repair one fault at a time.
  std::vector<uint8_t> file = good;
  auto set16 = [&](size_t at, uint16_t v) {
    file[at] = uint8_t(v);
    file[at + 1] = uint8_t(v >> 8);
  };
  auto set32 = [&](size_t at, uint32_t v) {
    set16(at, uint16_t(v));
    set16(at + 2, uint16_t(v >> 16));
  };
  // All the faults are put in together, so each message below also proves that its check runs
  // before those for the faults still present.
  set16(20, 3);   // audio format
  set16(22, 0);   // channels
  set32(24, 0);   // sample rate
  set16(32, 0);   // block align
  set16(34, 24);  // bits per sample
  const struct {
    std::function<void()> repair;
    const char* message;
  } steps[] = {
      {[] {}, "Error in LoadWav, fmt audio_format is not 1 (PCM)."},
      {[&] { set16(20, 1); }, "Error in LoadWav, fmt channels <= 0."},
      {[&] { set16(22, 1); }, "Error in LoadWav, unsupported bits_per_sample."},
      {[&] { set16(34, 16); }, "Error in LoadWav, block_align cannot be 0."},
      {[&] { set16(32, 2); }, "Error in LoadWav, sample_rate cannot be 0."},
      {[&] { set32(24, 999); }, "Error in LoadWav, sample_rate of 999 is too low, use at least 1000"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    // Repairs add up, because they change the one shared `file`; the steps cannot be reordered or
    // run alone. The first does nothing, as the audio format is already wrong.
    step.repair();
    std::shared_ptr<SoundInstance> instance;
    const auto lines = LoggedLines([&] { instance = Parse(file); });
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{step.message});
  }
  // The lowest rate accepted, one above the 999 just refused.
  set32(24, 1000);
  EXPECT_NE(Parse(file), nullptr);
}

TEST(SoundLoad, WavFromBytesAndFromFile) {
  test::TempDirectory directory;
  const std::vector<uint8_t> wav = MakeWav(1, 44100, 16, Le16({3, 4}));
  test::WriteWholeFile(directory.File("a.wav"), std::string(wav.begin(), wav.end()));

  Sound from_file;
  from_file.Load(directory.File("a.wav").c_str(), false);
  ASSERT_FALSE(from_file.IsEmpty());
  EXPECT_EQ(from_file.file_name_, directory.File("a.wav"));
  EXPECT_EQ(Samples(*from_file.instance_), (std::vector<int16_t>{3, 3, 4, 4}));

  Sound from_bytes;
  // The name supplies the extension and file_name_, while the sound itself comes from the vector;
  // this test creates no such file.
  from_bytes.Load("pack/b.wav", false, &wav);
  ASSERT_FALSE(from_bytes.IsEmpty());
  EXPECT_EQ(from_bytes.file_name_, "pack/b.wav");

  from_bytes.Clear();
  EXPECT_TRUE(from_bytes.IsEmpty());
  EXPECT_EQ(from_bytes.file_name_, "CLEAR");
}

// An empty or missing WAV fails without a log line, while an Ogg of size 0 logs one. After a
// failure file_name_ holds the name that failed, not "loaded.wav" or the "CLEAR" that Clear
// leaves.
TEST(SoundLoad, FailuresLeaveTheSoundEmpty) {
  const std::vector<uint8_t> eleven(11, 'x');
  const std::vector<uint8_t> empty;
  const std::vector<uint8_t> not_ogg(100, 7);
  const struct {
    const char* name;
    bool decode;
    const std::vector<uint8_t>* data;
    std::vector<std::string> lines;
  } cases[] = {
      {"short.wav", false, &eleven, {"Error in LoadWav, size is too small.", "Error loading file \"short.wav\""}},
      {"empty.wav", false, &empty, {}},
      {"missing-file.wav", false, nullptr, {}},
      {"empty.ogg", true, &empty, {"Error loading file \"empty.ogg\", size is 0"}},
      {"missing-file.ogg", false, nullptr, {"Error loading file \"missing-file.ogg\", size is 0"}},
      {"garbage.ogg", true, &not_ogg, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sound sound;
    const auto wav = MakeWav(1, 44100, 16, Le16({1}));
    sound.Load("loaded.wav", false, &wav);  // a failed load also drops what was there
    ASSERT_FALSE(sound.IsEmpty());
    const auto lines = LoggedLines([&] { sound.Load(c.name, c.decode, c.data); });
    EXPECT_TRUE(sound.IsEmpty());
    EXPECT_EQ(sound.file_name_, c.name);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(SoundLoad, OggDecodedOrKept) {
  const std::vector<int16_t> tones = test::TestTones(5000);
  const std::vector<uint8_t> ogg = test::EncodeOgg(tones, 2, 44100);

  Sound kept;
  // With false as the second argument the Ogg bytes are stored unchanged, so GetWavData has no
  // samples to give and returns nullptr.
  kept.Load("music.ogg", false, &ogg);
  ASSERT_FALSE(kept.IsEmpty());
  EXPECT_EQ(kept.instance_->format_, kSoundDataVorbis);
  EXPECT_EQ(kept.instance_->data_, ogg);
  EXPECT_EQ(kept.instance_->GetWavData(), nullptr);

  Sound decoded;
  decoded.Load("voice.ogg", true, &ogg);
  ASSERT_FALSE(decoded.IsEmpty());
  EXPECT_EQ(decoded.instance_->format_, kSoundDataPcm);
  ASSERT_EQ(decoded.instance_->FrameCount(), 5000);
  // Lossy, but close to what went in.
  const int16_t* samples = decoded.instance_->GetWavData();
  double error = 0;
  // Compares sample by sample, so a shift in time would also raise the error. The limit of 300 is
  // an average, a little under 1% of full scale.
  for (size_t i = 0; i < tones.size(); ++i) error += std::abs(samples[i] - tones[i]);
  EXPECT_LT(error / double(tones.size()), 300.0);

  // A mono file comes out as two equal channels.
  std::vector<int16_t> mono(3000);
  // Takes the left sample of each stereo frame.
  for (int i = 0; i < 3000; ++i) mono[i] = tones[i * 2];
  const auto mono_ogg = test::EncodeOgg(mono, 1, 22050);
  Sound from_mono;
  from_mono.Load("mono.ogg", true, &mono_ogg);
  ASSERT_EQ(from_mono.instance_->FrameCount(), 3000);  // not resampled
  const int16_t* m = from_mono.instance_->GetWavData();
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(m[i * 2], m[i * 2 + 1]);
}

TEST(SoundLoadDeathTest, FatalNames) {
  // In this style the child runs the test binary afresh up to the death statement instead of
  // continuing from a bare fork, so it does not depend on threads the parent may have.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<uint8_t> wav = MakeWav(1, 44100, 16, Le16({1}));
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {nullptr, "Error in Sound::Load, file_name is nullptr."},
      {"data/noextension", "Error in Sound::Load, file_name has no extension."},
      {"LOUD.WAV", "Error in Sound::Load, unknown file extension."},
      {"song.mp3", "Error in Sound::Load, unknown file extension."},
  };
  // The bytes are a valid WAV throughout, so only the name can end the process. "LOUD.WAV" shows
  // that the extension is matched by case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EXIT(
        {
          Sound sound;
          sound.Load(c.name, false, &wav);
        },
        ::testing::ExitedWithCode(1), test::Literal(c.message));
  }
}

}  // namespace
}  // namespace velkor
