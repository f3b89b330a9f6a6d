/*
 * Builds Ogg Vorbis data in memory for tests: TestTones supplies samples, EncodeOgg compresses
 * them, and WithClaimedLength changes the length the result claims. Failures abort the process, so
 * callers need no error check.
 */
#include "sound/ogg_fixture.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/formats/ogg_vorbis_encoder.h"

namespace velkor::test {

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int frames_per_second) {
  // Samples of an incomplete last frame are dropped by the division.
  const size_t frames = samples.size() / size_t(channels);
  std::vector<std::vector<float>> planar(size_t(channels), std::vector<float>(frames, 0.0f));
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) planar[c][i] = samples[i * channels + c] / 32768.0f;
  }
  // These pointers refer into planar, which must stay alive and unresized until encoding is done.
  std::vector<const float*> channel_data;
  for (const auto& channel : planar) channel_data.push_back(channel.data());
  std::vector<uint8_t> out = EncodeOggVorbis(channel_data, frames, {channels, frames_per_second, 0.4f, 1234, nullptr});
  if (out.empty()) std::abort();
  return out;
}

std::vector<uint8_t> WithClaimedLength(std::vector<uint8_t> ogg, uint64_t frames) {
  const char capture[] = "OggS";
  const auto last = std::find_end(ogg.begin(), ogg.end(), capture, capture + 4);
  if (last == ogg.end()) std::abort();
  const size_t at = size_t(last - ogg.begin());
  for (int i = 0; i < 8; ++i) ogg[at + 6 + i] = uint8_t(frames >> (8 * i));
  ogg_page page;
  page.header = ogg.data() + at;
  // Byte 26 of a page header counts the segment table entries that follow the 27 fixed bytes.
  page.header_len = 27 + ogg[at + 26];
  page.body = page.header + page.header_len;
  page.body_len = long(ogg.size() - at) - page.header_len;
  // Must come after the length is changed, or the checksum would not match.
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
