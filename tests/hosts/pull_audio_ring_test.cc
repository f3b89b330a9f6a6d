// The ring between the mixer and a pulling audio callback: bytes in ring order
// across buffer edges, silence where a buffer is not ready, and which of those
// count as underruns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/hosts/common/pull_audio_ring.h"

namespace velkor {
namespace {

std::vector<uint8_t> Bytes(int count, uint8_t value) { return std::vector<uint8_t>(count, value); }

// What one pull of `length` bytes gives, and whether it ran short.
struct Pull {
  std::vector<uint8_t> bytes;
  bool ran_short;
};
Pull PullBytes(PullAudioRing& ring, int length) {
  Pull pull{std::vector<uint8_t>(length, 0xEE), false};
  pull.ran_short = ring.Fill(pull.bytes.data(), length);
  return pull;
}

// A pull that finds nothing queued where that is expected: silence, no underrun.
void ExpectSilenceWithoutUnderrun(PullAudioRing& ring, int length) {
  const Pull pull = PullBytes(ring, length);
  EXPECT_EQ(pull.bytes, Bytes(length, 0));
  EXPECT_FALSE(pull.ran_short);
}

TEST(PullAudioRing, PullsAcrossBufferEdgesInRingOrder) {
  PullAudioRing ring;
  ring.Reset(3, 4);
  ring.Write(0, Bytes(4, 1).data());
  ring.Write(1, Bytes(4, 2).data());
  // Pulls that do not match the buffer size: 3 + 3 + 2 bytes.
  EXPECT_EQ(PullBytes(ring, 3).bytes, (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(PullBytes(ring, 3).bytes, (std::vector<uint8_t>{1, 2, 2}));
  // Buffer 0 was copied out whole, so the mixer may write it again.
  ring.WaitUntilDone(0);
  ring.Write(2, Bytes(4, 3).data());
  const Pull pull = PullBytes(ring, 6);
  EXPECT_EQ(pull.bytes, (std::vector<uint8_t>{2, 2, 3, 3, 3, 3}));
  EXPECT_FALSE(pull.ran_short);
  // The ring wraps: buffer 0 comes after buffer 2.
  ring.Write(0, Bytes(4, 4).data());
  EXPECT_EQ(PullBytes(ring, 4).bytes, Bytes(4, 4));
}

// The mixer writes buffers in place while the callback pulls on its own
// thread, as SDL's does: every byte arrives once, in order.
TEST(PullAudioRing, BuffersWrittenInPlaceArriveInOrderWhileTheCallbackPulls) {
  constexpr int kBuffers = 3, kBytes = 8, kWrites = 300;
  PullAudioRing ring;
  ring.Reset(kBuffers, kBytes);
  std::thread mixer([&] {
    for (int k = 0; k < kWrites; ++k) {
      const int index = k % kBuffers;
      ring.WaitUntilDone(index);
      uint8_t* buffer = ring.Buffer(index);
      for (int i = 0; i < kBytes; ++i) buffer[i] = uint8_t(1 + (k * kBytes + i) % 250);  // never 0: silence is
      ring.Write(index, buffer);
    }
  });
  std::vector<uint8_t> heard;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (heard.size() < size_t(kWrites) * kBytes && std::chrono::steady_clock::now() < deadline) {
    uint8_t out[5];  // pulls that do not match the buffer size
    ring.Fill(out, sizeof out);
    for (uint8_t b : out) {
      if (b != 0) heard.push_back(b);
    }
  }
  mixer.join();
  ASSERT_EQ(heard.size(), size_t(kWrites) * kBytes);
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], uint8_t(1 + i % 250)) << i;
}

TEST(PullAudioRing, SilenceWhereTheNextBufferIsNotReadyIsAnUnderrunOnlyWhilePlaying) {
  PullAudioRing ring;
  ring.Reset(2, 4);
  // Before the mixer's first buffer the device plays silence: expected.
  ExpectSilenceWithoutUnderrun(ring, 4);

  ring.Write(0, Bytes(4, 7).data());
  Pull pull = PullBytes(ring, 6);  // one buffer and then nothing: an underrun
  EXPECT_EQ(pull.bytes, (std::vector<uint8_t>{7, 7, 7, 7, 0, 0}));
  EXPECT_TRUE(pull.ran_short);
  pull = PullBytes(ring, 2);  // still nothing: another one
  EXPECT_TRUE(pull.ran_short);

  // Playing picks up at the buffer it waited for.
  ring.Write(1, Bytes(4, 8).data());
  EXPECT_EQ(PullBytes(ring, 4).bytes, Bytes(4, 8));

  // Once draining, running dry is the end of the sound, not an underrun.
  ring.Drain(std::chrono::milliseconds(0));
  ExpectSilenceWithoutUnderrun(ring, 4);
}

TEST(PullAudioRing, ResetStartsOverWithNothingQueued) {
  PullAudioRing ring;
  ring.Reset(2, 2);
  ring.Write(0, Bytes(2, 5).data());
  ring.Reset(2, 2);
  ExpectSilenceWithoutUnderrun(ring, 2);
}

TEST(PullAudioRing, MixerWaitsForTheCallbackAndDrainWaitsForTheQueue) {
  PullAudioRing ring;
  ring.Reset(2, 4);
  ring.Write(0, Bytes(4, 1).data());
  ring.Write(1, Bytes(4, 2).data());
  std::thread callback([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<uint8_t> out(8);
    ring.Fill(out.data(), 8);
  });
  ring.WaitUntilDone(0);  // returns once the callback copied it
  ring.Drain(std::chrono::seconds(10));
  callback.join();
  // Both buffers were free again when Drain returned.
  EXPECT_EQ(PullBytes(ring, 4).bytes, Bytes(4, 0));
  // A drain of a stalled device gives up after its limit.
  ring.Write(0, Bytes(4, 1).data());
  const auto start = std::chrono::steady_clock::now();
  ring.Drain(std::chrono::milliseconds(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace velkor
