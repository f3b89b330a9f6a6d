/*
 * Runs the sound mixer against small audio devices that count, record, delay or refuse its
 * buffers, then checks what came out. Mixer state is global, so the fixture resets it before and
 * after its tests, and sounds started with Play or PlayAt reach whichever mixer runs next. Where
 * RunSoundMixer is called on the test's own thread, the device must end the run by storing quit_
 * from Write, and its fields can be read once the call returns. Where the mixer has its own
 * thread, results are read after a join or through atomics. WavWriter and SteppedSoundOutput are
 * tested without that loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/null_audio_device.h"
#include "engine/sound/sound_mixer.h"
#include "engine/sound/wav_file_device.h"
#include "sound/sound_test_util.h"
#include "support/test_host.h"

namespace velkor {
namespace {

// Forwards to a WAV file device, ending the mixer after `limit` buffers and
// pausing a little before each buffer so a running mixer does not fill the disk.
class CountingDevice : public AudioDevice {
 public:
  // A limit of -1 never matches, because writes_ is raised to 1 before its first comparison. Such
  // a run goes on until other code stores quit_.
  CountingDevice(std::string file_name, int64_t limit, bool paced)
      : file_(std::move(file_name)), limit_(limit), paced_(paced) {}
  AudioOpenResult Open(const AudioFormat& format, int buffer_count, int buffer_bytes) override {
    buffer_count_ = buffer_count;
    buffer_bytes_ = buffer_bytes;
    return file_.Open(format, buffer_count, buffer_bytes);
  }
  void WaitUntilDone(int index) override {
    if (paced_) std::this_thread::sleep_for(std::chrono::microseconds(200));
    file_.WaitUntilDone(index);
  }
  void Write(int index, const int16_t* samples) override {
    // Buffers must come round in order: with 10 of them, writes 0 to 9 expect the same index and
    // write 10 expects index 0 again. Open has to run first, since buffer_count_ starts at 0 and
    // is the divisor here.
    EXPECT_EQ(index, int(writes_ % buffer_count_));
    file_.Write(index, samples);
    if (++writes_ == limit_) CurrentSoundMixer().quit_.store(true);
  }
  void Close() override {
    closed_ = true;
    file_.Close();
  }

  WavFileDevice file_;
  int64_t limit_;
  bool paced_;
  int buffer_count_ = 0, buffer_bytes_ = 0;
  // Not atomic: while the mixer runs on another thread, read this only after joining that thread.
  int64_t writes_ = 0;
  bool closed_ = false;
};

class MixerThread : public ::testing::Test {
 protected:
  void SetUp() override { ResetSoundMixer(); }
  void TearDown() override {
    ResetSoundMixer();
    test::ResetTestHost();
  }
};

TEST_F(MixerThread, WritesTenBuffersInTurnIntoAWavFile) {
  test::TempDirectory directory(false);
  const std::string file = directory.File("out.wav");
  // The 1000 frames fill four buffers of 220 and the first 120 frames of the fifth, so a run of 25
  // buffers goes well past the end of the sound.
  const Sound sound = test::PcmSound(1000, 20000, -20000);
  sound.Play(1.0f);
  CountingDevice device(file, 25, false);
  RunSoundMixer(device);
  EXPECT_EQ(device.buffer_count_, 10);
  EXPECT_EQ(device.buffer_bytes_, 880);
  EXPECT_TRUE(device.closed_);
  EXPECT_FALSE(sound.IsPlaying());

  const std::string bytes = test::ReadWholeFile(file);
  // A buffer of 880 bytes holds 220 frames of two 16-bit samples, so 25 of them after the 44-byte
  // header make 22044 bytes. This is an ASSERT because the copies below read at fixed offsets.
  ASSERT_EQ(bytes.size(), 44u + 25 * 880);
  uint32_t riff_size, data_size, rate;
  std::memcpy(&riff_size, bytes.data() + 4, 4);
  std::memcpy(&rate, bytes.data() + 24, 4);
  std::memcpy(&data_size, bytes.data() + 40, 4);
  // The RIFF size leaves out the first 8 bytes of the file: 22044 - 8 = 22036.
  EXPECT_EQ(riff_size, 36u + 25 * 880);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(data_size, 25u * 880);
  // Each pair is one stereo frame. The first shows the level at volume 1, 20000 x 0.7 = 14000, and
  // the second is frame 1000, the first one past the sound's end, which must be silent.
  int16_t first[2], after[2];
  std::memcpy(first, bytes.data() + 44, 4);
  std::memcpy(after, bytes.data() + 44 + 1000 * 4, 4);
  EXPECT_EQ(first[0], 14000);
  EXPECT_EQ(first[1], -14000);
  EXPECT_EQ(after[0], 0);

  // A standard tool reads it.
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  FILE* pipe = popen(("sox --i '" + file + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string info;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) info += line;
  EXPECT_EQ(pclose(pipe), 0) << info;
  EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
  EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
  EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
  // 25 buffers of 220 frames; sox counts samples per channel.
  EXPECT_NE(info.find("5500 samples"), std::string::npos) << info;
}

TEST_F(MixerThread, WavWriterHeaderIsCurrentAfterFlush) {
  test::TempDirectory directory(false);
  const std::string file = directory.File("flushed.wav");
  WavWriter writer;
  ASSERT_TRUE(writer.Open(file, 2, 44100));
  const int16_t samples[4] = {1, -1, 2, -2};
  // The count is in frames, so the four values are two stereo frames, 8 bytes after the 44-byte
  // header.
  writer.Append(samples, 2);
  writer.Flush();  // as if the process ended here
  // Read while the writer is still open, so the sizes in the header must already be right without
  // the help of Close.
  const std::string bytes = test::ReadWholeFile(file);
  ASSERT_EQ(bytes.size(), 52u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  uint32_t data_size;
  std::memcpy(&data_size, bytes.data() + 40, 4);
  EXPECT_EQ(data_size, 8u);
  EXPECT_EQ(std::memcmp(bytes.data() + 44, samples, 8), 0);
  writer.Close();

  const auto lines = test::LoggedLines([&] { EXPECT_FALSE(writer.Open(directory.File("no/such/dir.wav"))); });
  EXPECT_EQ(lines, std::vector<std::string>{"Error in WavWriter::Open. Can't create the file, file_name: " +
                                            directory.File("no/such/dir.wav")});
}

TEST_F(MixerThread, SteppedOutputFollowsTheClock) {
  test::TempDirectory directory(false);
  WavWriter writer;
  ASSERT_TRUE(writer.Open(directory.File("stepped.wav")));
  SteppedSoundOutput output(&writer);
  const Sound sound = test::PcmSound(300, 1000, 1000);
  sound.Play(1.0f);
  output.AdvanceTo(0.0);
  EXPECT_EQ(output.BuffersMixed(), 0);
  // 0.0125 s is 551.25 frames, so the next buffer, starting at frame 660, is not due yet. The
  // 300-frame sound ends inside the second buffer.
  output.AdvanceTo(0.0125);  // buffers starting at frames 0, 220 and 440
  EXPECT_EQ(output.BuffersMixed(), 3);
  EXPECT_FALSE(sound.IsPlaying());
  output.AdvanceTo(0.01);  // time never runs back
  EXPECT_EQ(output.BuffersMixed(), 3);
  output.AdvanceTo(1.0);
  // 44100 / 220 is about 200.45, so the buffers numbered 0 to 200 have started, 201 in all,
  // counting the three mixed before.
  EXPECT_EQ(output.BuffersMixed(), 201);
  EXPECT_EQ(writer.FramesWritten(), 201 * 220);
}

// The game thread floods the mixer with every kind of command while the mixer
// thread mixes; run under ThreadSanitizer this checks the hand-over.
TEST_F(MixerThread, CommandsWhileMixing) {
  test::TempDirectory directory(false);
  const Sound sounds[3] = {test::PcmSound(3000, 1000, 1000, "a.wav"), test::PcmSound(500, 2000, 0, "b.wav"),
                           test::PcmSound(20000, 0, 3000, "c.wav")};
  CountingDevice device(directory.File("flood.wav"), -1, true);
  std::thread mixer([&] { RunSoundMixer(device); });

  Transform listener;
  listener.orientation = {1, 0, 0, 0};
  int playing_seen = 0;
  // 3 and 7 share no factor, so every 21 steps each sound meets each case of the switch.
  for (int i = 0; i < 20000; ++i) {
    const Sound& sound = sounds[i % 3];
    const float x = float(i % 17) - 8;
    switch (i % 7) {
      case 0: sound.Play(0.5f); break;
      case 1: sound.PlayAt(1.0f, {x, 0, 2}); break;
      case 2: sound.SetPosition({x, 1, -x}); break;
      case 3: sound.Stop(); break;
      case 4:
        listener.position.x = x;
        Sound::SetListener(listener);
        break;
      default: playing_seen += sound.IsPlaying(); break;
    }
    // Twenty short pauses over the loop give the mixer thread time to work through commands
    // between bursts.
    if (i % 1000 == 999) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const Sound& sound : sounds) sound.Stop();
  // A stopped sound may still count as playing until the mixer thread has dealt with the command,
  // so the test polls. The mixer must keep running until then, which is why quit_ is stored only
  // afterwards.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto any_playing = [&] {
    for (const Sound& sound : sounds) {
      if (sound.IsPlaying()) return true;
    }
    return false;
  };
  while (any_playing() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(any_playing());
  // The device has no limit, so without this store the join would never return.
  CurrentSoundMixer().quit_.store(true);
  mixer.join();
  EXPECT_GT(device.writes_, 0);
  EXPECT_GT(playing_seen, 0);
  for (const Sound& sound : sounds) EXPECT_EQ(sound.instance_->play_count_.load(), 0);
}

// Records every buffer written, ending the mixer after `limit` of them; with
// `own_ring` it hands out a ring of its own (filled with a pattern the mix
// must overwrite) and checks that the mixer wrote there.
class RecordingDevice : public NullAudioDevice {
 public:
  RecordingDevice(int64_t limit, bool own_ring) : limit_(limit), own_ring_(own_ring) {}
  AudioOpenResult Open(const AudioFormat&, int buffer_count, int buffer_bytes) override {
    buffer_samples_ = buffer_bytes / 2;
    ring_.assign(size_t(buffer_count) * buffer_samples_, int16_t(0x7777));
    return AudioOpened();
  }
  int16_t* BufferToWrite(int index) override { return own_ring_ ? RingBuffer(index) : nullptr; }
  void Write(int index, const int16_t* samples) override {
    if (own_ring_) {
      EXPECT_EQ(samples, RingBuffer(index));
    }
    heard_.insert(heard_.end(), samples, samples + buffer_samples_);
    // The samples were copied into heard_ first, as they lie in this same memory. Refilling the
    // buffer means a mix that skips part of it on the next turn leaves 0x7777 behind instead of
    // old sound.
    if (own_ring_) std::fill(RingBuffer(index), RingBuffer(index) + buffer_samples_, int16_t(0x7777));
    if (++writes_ == limit_) CurrentSoundMixer().quit_.store(true);
  }
  int16_t* RingBuffer(int index) { return ring_.data() + size_t(index) * buffer_samples_; }

  int64_t limit_;
  bool own_ring_;
  size_t buffer_samples_ = 0;
  std::vector<int16_t> ring_;
  std::vector<int16_t> heard_;
  int64_t writes_ = 0;
};

TEST_F(MixerThread, MixesIntoTheDevicesOwnBufferTheSameSamples) {
  std::vector<int16_t> heard[2];
  for (bool own_ring : {false, true}) {
    ResetSoundMixer();
    test::PcmSound(1000, 20000, -12345).Play(0.5f);
    RecordingDevice device(25, own_ring);
    RunSoundMixer(device);
    heard[own_ring] = device.heard_;
  }
  ASSERT_EQ(heard[0].size(), 25u * 440);
  // Two silent runs would also be equal, so this makes sure something was heard.
  EXPECT_NE(heard[0][0], 0);
  EXPECT_EQ(heard[0], heard[1]);
}

// What a device started by the mixer thread did, kept by the test.
struct DeviceRecord {
  std::atomic<int64_t> writes{0};
  std::atomic<bool> destroyed{false};
};

// Paced like a slow card; the second and fourth buffers come too late.
class LateDevice : public NullAudioDevice {
 public:
  explicit LateDevice(DeviceRecord* record) : record_(record) {}
  ~LateDevice() override { record_->destroyed = true; }
  void WaitUntilDone(int) override { std::this_thread::sleep_for(std::chrono::microseconds(500)); }
  void Write(int, const int16_t*) override {
    // The counter rises before CountUnderrun is called, so a reader that sees 4 can't yet rely on
    // the second underrun being counted.
    const int64_t write = ++record_->writes;
    if (write == 2 || write == 4) CountUnderrun();
  }
  DeviceRecord* record_;
};

TEST_F(MixerThread, StopLogsTheDevicesUnderruns) {
  DeviceRecord record;
  test::SetAudioDeviceFactory([&record] { return std::make_unique<LateDevice>(&record); });
  StartSoundMixer();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The count of the fourth write is published before the sixth.
  while (record.writes < 6 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto lines = test::LoggedLines([] { StopSoundMixer(); });
  EXPECT_EQ(lines, std::vector<std::string>{"Sound output underruns: 2"});
  // The device may be destroyed after StopSoundMixer has returned, so the test waits for it before
  // record goes out of scope. The wait shares the 30-second deadline above.
  while (!record.destroyed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(record.destroyed);
  // A second stop neither stops nor logs again.
  EXPECT_TRUE(test::LoggedLines([] { StopSoundMixer(); }).empty());
}

class FailingDevice : public NullAudioDevice {
 public:
  explicit FailingDevice(std::string text) : text_(std::move(text)) {}
  AudioOpenResult Open(const AudioFormat&, int, int) override { return AudioOpenFailed(text_); }
  std::string text_;
};

// A device that cannot open ends the run with its own words, as they are.
TEST(MixerThreadDeathTest, DeviceTellsItsOwnOpenFailure) {
  // The threadsafe style runs the test binary afresh for the child process, so threads started by
  // earlier tests don't matter. The factory is set inside the child and leaves this process
  // unchanged.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::SetAudioDeviceFactory(
            [] { return std::make_unique<FailingDevice>("Can't open the sound output: no card."); });
        SoundMixerThreadFunction();
      },
      ::testing::ExitedWithCode(1), test::Literal("Velkor Engine: Can't open the sound output: no card."));
}

TEST(MixerThreadDeathTest, AWavFileThatCannotBeCreatedIsNamedWithTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string file = "/nonexistent_velkor_folder/out.wav";
  EXPECT_EXIT(
      {
        WavFileDevice device(file);
        RunSoundMixer(device);
      },
      ::testing::ExitedWithCode(1),
      test::Literal("Can't create the sound file, file_name: " + file + ": No such file or directory"));
}

}  // namespace
}  // namespace velkor
