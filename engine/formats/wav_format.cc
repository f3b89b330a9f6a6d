/*
 * Fills in a fixed 44-byte PCM header and, for 16-bit audio, stores the samples little-endian
 * behind it.
 */
#include "engine/formats/wav_format.h"

#include <cstring>

#include "engine/formats/little_endian.h"

namespace velkor {

void WriteWavHeader(uint8_t* out, const WavLayout& layout, uint32_t data_bytes) {
  std::memcpy(out, "RIFF", 4);
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the data.
  StoreLe32(out + 4, 36 + data_bytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  StoreLe32(out + 16, 16);
  StoreLe16(out + 20, 1);  // PCM
  StoreLe16(out + 22, static_cast<uint32_t>(layout.channels));
  StoreLe32(out + 24, static_cast<uint32_t>(layout.frames_per_second));
  // Bytes per second: 44100 frames of 4 bytes give 176400.
  StoreLe32(out + 28, static_cast<uint32_t>(layout.frames_per_second * layout.block_align));
  StoreLe16(out + 32, static_cast<uint32_t>(layout.block_align));
  StoreLe16(out + 34, static_cast<uint32_t>(layout.bits_per_sample));
  std::memcpy(out + 36, "data", 4);
  StoreLe32(out + 40, data_bytes);
}

std::vector<uint8_t> EncodeWav16(const int16_t* samples, size_t count, int channels, int frames_per_second) {
  // `count` is in samples over all channels, not frames.
  const auto data_bytes = static_cast<uint32_t>(count * 2);
  std::vector<uint8_t> out(kWavHeaderBytes + data_bytes);
  WriteWavHeader(out.data(), {channels, frames_per_second, 16, channels * 2}, data_bytes);
  // The cast keeps the two's complement bits: -2 is stored as FE FF.
  for (size_t i = 0; i < count; ++i) StoreLe16(out.data() + kWavHeaderBytes + 2 * i, static_cast<uint16_t>(samples[i]));
  return out;
}

}  // namespace velkor
