/*
 * Encodes samples to Ogg Vorbis in memory, so tests need no sound files on disk. EncodeOgg feeds
 * the encoder in chunks, and after each chunk it passes finished blocks on as packets and finished
 * pages on to the output. WithClaimedLength patches the last page of such a file, and TestTones
 * supplies the input.
 */
#include "sound/ogg_fixture.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velkor::test {

namespace {

// The page only points into libogg's own memory, which later stream calls reuse, so its bytes are
// copied at once.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int frames_per_second) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, frames_per_second, 0.4f) != 0) std::abort();
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A fixed serial number keeps the output the same from run to run.
  ogg_stream_init(&stream, 1234);

  std::vector<uint8_t> out;
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  // Vorbis wants audio data to begin on a fresh page, so the three header packets are flushed out
  // first.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
      }
    }
  };
  const size_t frames = samples.size() / size_t(channels);
  constexpr size_t kChunk = 1024;
  for (size_t start = 0; start < frames; start += kChunk) {
    const size_t n = std::min(kChunk, frames - start);
    float** buffer = vorbis_analysis_buffer(&dsp, int(n));
    for (size_t i = 0; i < n; ++i) {
      // The encoder takes one float array per channel, scaled to -1 up to 1, so the interleaved
      // samples are split here.
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(start + i) * channels + c] / 32768.0f;
    }
    vorbis_analysis_wrote(&dsp, int(n));
    drain();
  }
  // Writing zero frames marks the end of the stream; the drain after it yields the last packets.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> WithClaimedLength(std::vector<uint8_t> ogg, uint64_t frames) {
  const char capture[] = "OggS";
  // capture + 4 leaves out the terminating null, which is not part of the page mark.
  const auto last = std::find_end(ogg.begin(), ogg.end(), capture, capture + 4);
  if (last == ogg.end()) std::abort();
  const size_t at = size_t(last - ogg.begin());
  // The granule position is 8 bytes at offset 6 of the page header, lowest byte first.
  for (int i = 0; i < 8; ++i) ogg[at + 6 + i] = uint8_t(frames >> (8 * i));
  ogg_page page;
  page.header = ogg.data() + at;
  // A page header is 27 bytes plus its segment table, whose length is in byte 26.
  page.header_len = 27 + ogg[at + 26];
  page.body = page.header + page.header_len;
  page.body_len = long(ogg.size() - at) - page.header_len;
  // The checksum covers the changed bytes; with the old one the decoder would reject the page.
  ogg_page_checksum_set(&page);
  return ogg;
}

std::vector<int16_t> TestTones(int frames) {
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    samples[i * 2] = int16_t(12000 * std::sin(i * 0.031));
    samples[i * 2 + 1] = int16_t(9000 * std::sin(i * 0.047 + 1.0));
  }
  return samples;
}

}  // namespace velkor::test
