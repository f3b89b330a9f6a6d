// Writing RIFF/WAVE PCM files: the 44-byte header of a file with one "fmt "
// and one "data" subchunk, and whole 16-bit files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor {

inline constexpr size_t kWavHeaderBytes = 44;

struct WavLayout {
  int channels = 2;
  int frames_per_second = 44100;
  int bits_per_sample = 16;
  int block_align = 4;  // bytes per frame
};

// Writes the kWavHeaderBytes of the header for `data_bytes` of samples laid
// out as `layout` says.
void WriteWavHeader(uint8_t* out, const WavLayout& layout, uint32_t data_bytes);

// A whole 16-bit PCM file of interleaved samples (`channels` per frame).
std::vector<uint8_t> EncodeWav16(const int16_t* samples, size_t count, int channels, int frames_per_second);

}  // namespace velkor
