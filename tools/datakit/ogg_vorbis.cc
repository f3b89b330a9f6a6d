/*
 * Encodes a stereo signal into an Ogg Vorbis byte stream held in memory. Samples go in by chunks,
 * the encoder cuts them into blocks, blocks become packets, and packets are gathered into pages
 * that are appended to the output. The three header packets go first, and a zero-length write
 * closes the input.
 */
#include "tools/datakit/ogg_vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace nevrin::data {
namespace {

// Header and body point into memory owned by the Ogg stream, so they are copied out before the
// next call on that stream can overwrite them.
void AppendPage(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

Bytes EncodeOggVorbis(const StereoSignal& signal, float quality, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, kSampleRate, quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "nevrin data tools");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  Bytes out;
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

  // The shorter channel sets the length, so both copies below stay in range.
  const size_t frames = std::min(signal.left.size(), signal.right.size());
  constexpr size_t kChunk = 4096;
  size_t done = 0;
  bool end_of_stream = false;
  while (!end_of_stream) {
    const size_t count = std::min(kChunk, frames - done);
    if (count == 0) {
      // Zero frames tell the encoder the input is over, so it releases its last blocks and marks
      // the final packet. 10000 frames are written as 4096, 4096, 1808 and then 0; an empty signal
      // comes here at once.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      std::copy_n(signal.left.begin() + done, count, buffer[0]);
      std::copy_n(signal.right.begin() + done, count, buffer[1]);
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    }
    // One write may complete no block or several, because the encoder holds samples back for
    // overlap.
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
    if (count == 0 && !end_of_stream) {
      while (ogg_stream_flush(&stream, &page) != 0) {
        AppendPage(out, page);
        if (ogg_page_eos(&page)) end_of_stream = true;
      }
      // Ends the loop even if no page carried the end mark.
      end_of_stream = true;
    }
  }

  // Torn down in reverse order of setup, since the block refers to the dsp state and that refers
  // to `info`.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace nevrin::data
