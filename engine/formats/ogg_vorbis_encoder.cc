/*
 * Turns planar float samples into a complete Ogg Vorbis stream in memory. After the settings pass,
 * the three Vorbis header packets go out, then the audio moves in chunks through the analysis
 * buffer, blocks, packets and Ogg pages, and each finished page is appended to the result. A write
 * of zero samples marks the end of input. The library states are cleared in the reverse order of
 * their set-up.
 */
#include "engine/formats/ogg_vorbis_encoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace velkor {
namespace {

// A page points into memory owned by the stream, which later libogg calls may reuse, so both parts
// are copied at once.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<const float*>& planar, size_t frames,
                                     const OggVorbisSettings& settings) {
  const int channels = settings.channels;
  // Returns before any library state exists, so there is nothing to clear.
  if (channels <= 0 || planar.size() != static_cast<size_t>(channels)) return {};
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, settings.frames_per_second, settings.quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  if (settings.encoder_tag != nullptr) vorbis_comment_add_tag(&comment, "ENCODER", settings.encoder_tag);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, settings.serial);

  std::vector<uint8_t> out;
  ogg_page page;
  ogg_packet packet;
  {
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Audio starts on a fresh page, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
  }

  constexpr size_t kChunk = 4096;
  size_t done = 0;
  bool end_of_stream = false;
  while (!end_of_stream) {
    // 10000 frames go in as 4096, 4096 and 1808; a fourth pass finds 0 left and ends the input.
    const size_t count = std::min(kChunk, frames - done);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (int c = 0; c < channels; ++c) std::copy_n(planar[c] + done, count, buffer[c]);
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    }
    // One write may complete no block or several, so the blocks are drained before the next write.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) end_of_stream = true;
        }
      }
    }
    // Input has ended and no last page was seen: what the stream still holds is flushed, and the
    // loop ends here, as no more samples can come.
    if (count == 0 && !end_of_stream) {
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
      end_of_stream = true;
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace velkor
