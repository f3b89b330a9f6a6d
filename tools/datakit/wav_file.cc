/*
 * Hands samples to the engine's WAV encoder, counting every channel's samples together, not
 * frames.
 */
#include "tools/datakit/wav_file.h"

#include "engine/formats/wav_format.h"

namespace nevrin::data {

Bytes EncodeWav(const std::vector<int16_t>& samples, int channels, int sample_rate) {
  return velkor::EncodeWav16(samples.data(), samples.size(), channels, sample_rate);
}

}  // namespace nevrin::data
