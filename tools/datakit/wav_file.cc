/*
 * Builds a whole WAV file in memory, a 44-byte header followed by the samples in the order given.
 */
#include "tools/datakit/wav_file.h"

namespace nevrin::data {

Bytes EncodeWav(const std::vector<int16_t>& samples, int channels, int sample_rate) {
  const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
  Bytes out;
  out.reserve(44 + data_size);
  PutText(out, "RIFF");
  // The RIFF size excludes its own 8 bytes of tag and size, hence 36, not 44.
  PutU32(out, 36 + data_size);
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, channels);
  PutU32(out, sample_rate);
  PutU32(out, sample_rate * channels * 2);
  PutU16(out, channels * 2);
  PutU16(out, 16);
  PutText(out, "data");
  PutU32(out, data_size);
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace nevrin::data
