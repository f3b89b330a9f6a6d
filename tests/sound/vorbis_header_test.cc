// The comment header of an Ogg Vorbis file is looked at before the decoder
// trusts its counts and lengths.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/formats/little_endian.h"
#include "engine/sound/sound.h"
#include "engine/sound/vorbis_header_check.h"
#include "sound/ogg_fixture.h"
#include "sound/sound_test_util.h"

namespace velkor {
namespace {

// Where the comment packet ("\x03vorbis") starts in a small file: it lies
// inside the second page, whole.
size_t CommentPacketAt(const std::vector<uint8_t>& ogg) {
  const char tag[] = "\x03vorbis";
  const auto it = std::search(ogg.begin(), ogg.end(), tag, tag + 7);
  return it == ogg.end() ? 0 : size_t(it - ogg.begin());
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { velkor::StoreLe32(bytes.data() + at, value); }
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) { return velkor::ReadLe32(bytes.data() + at); }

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

// The length a decode at load allocates is read from the last page alone; a
// page that claims more frames than the file's packets can hold is refused
// with a log line, never allocated (2^32 frames would be 17 GB).
TEST(VorbisClaimedLength, DecodeAtLoadTrustsOnlyWhatThePacketsCanHold) {
  constexpr int kFrames = 5000;
  const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(kFrames), 2, 44100);
  struct Case {
    uint64_t claimed;
    int64_t loaded_frames;  // -1: refused
    const char* logged;
  };
  Sound exact;
  exact.Load("exact.ogg", true, &ogg);
  ASSERT_EQ(exact.instance_->FrameCount(), kFrames);
  const Case cases[] = {
      {kFrames, kFrames, nullptr},
      // A claim the packets can hold is the length, as before.
      {kFrames + 1000, kFrames + 1000, nullptr},
      {uint64_t(kFrames) * 1000, -1, "Error loading file \"claim.ogg\", its last page claims 5000000 frames"},
      {uint64_t(1) << 31, -1, "Error loading file \"claim.ogg\", its last page claims 2147483648 frames"},
      // The decoder saturates a position beyond 32 bits.
      {uint64_t(1) << 32, -1, "Error loading file \"claim.ogg\", its last page claims 4294967294 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claimed);
    const std::vector<uint8_t> claiming = test::WithClaimedLength(ogg, c.claimed);
    Sound sound;
    const auto lines = test::LoggedLines([&] { sound.Load("claim.ogg", true, &claiming); });
    if (c.loaded_frames < 0) {
      EXPECT_FALSE(sound.instance_);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].find(c.logged), 0u) << lines[0];
      continue;
    }
    ASSERT_TRUE(sound.instance_);
    ASSERT_EQ(sound.instance_->FrameCount(), c.loaded_frames);
    const int16_t* samples = sound.instance_->GetWavData();
    const int16_t* whole = exact.instance_->GetWavData();
    for (int64_t i = 0; i < kFrames * 2; ++i) ASSERT_EQ(samples[i], whole[i]) << i;
  }
}

TEST(VorbisClaimedLength, PacketBoundCountsEveryPacketTheDecoderCouldRead) {
  const std::vector<uint8_t> ogg = test::EncodeOgg(test::TestTones(20000), 2, 44100);
  // The encoder's own packets, counted through libogg.
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, long(ogg.size()));
  std::memcpy(buffer, ogg.data(), ogg.size());
  ogg_sync_wrote(&sync, long(ogg.size()));
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  uint64_t packets = 0;
  ogg_page page;
  ogg_packet packet;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    ogg_stream_pagein(&stream, &page);
    while (ogg_stream_packetout(&stream, &packet) == 1) ++packets;
  }
  ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  ASSERT_GT(packets, 10u);

  // Each ended packet, and room for one the bytes leave unfinished.
  EXPECT_EQ(OggPacketCountBound(ogg.data(), ogg.size()), packets + 1);
  EXPECT_LE(OggPacketCountBound(ogg.data(), ogg.size() - 100), packets + 1);
  EXPECT_EQ(OggPacketCountBound(ogg.data(), 20), 1u);
  EXPECT_EQ(OggPacketCountBound(nullptr, 0), 0u);
  const std::string text = "RIFF....WAVE";
  EXPECT_EQ(OggPacketCountBound(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1u);
}

}  // namespace
}  // namespace velkor
