// RIFF/WAVE PCM writer: 16-bit samples, interleaved when stereo.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/byte_writer.h"

namespace nevrin::data {

Bytes EncodeWav(const std::vector<int16_t>& samples, int channels, int sample_rate);

}  // namespace nevrin::data
