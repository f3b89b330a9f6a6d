// The subchunk walk of a WAV file, unpadded and, failing that, padded.
#include "engine/formats/wav_chunks.h"

#include "engine/formats/little_endian.h"

#include <cstring>

namespace velkor {
namespace {

bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Walk {
  WavChunks chunks;
  bool passed_odd_body = false;
};

Walk WalkSubchunks(const uint8_t* bytes, int64_t chunk_size, bool pad_odd_bodies) {
  Walk walk;
  WavChunks& found = walk.chunks;
  int64_t remaining = chunk_size - 4;
  if (remaining <= 8) {
    found.error = "Error in LoadWav, no fmt subchunk found.";
    return walk;
  }
  // remaining never exceeds the bytes left after `at` (chunk_size <= size - 8),
  // so every subchunk header and body read below lies inside the file; a pad
  // byte is stepped over, never read.
  uint64_t at = 12;
  while (remaining > 8) {
    const uint8_t* header = bytes + at;
    const int64_t subchunk_size = ReadLe32(header + 4);
    if (subchunk_size > remaining - 8) {
      found.error = "Error in LoadWav, subchunk_size is larger than the remaining part of the chunk.";
      return walk;
    }
    if (TagIs(header, "data")) {
      found.data = header + 8;
      found.data_size = subchunk_size;
    } else if (TagIs(header, "fmt ")) {
      if (subchunk_size != 16) {
        found.error = "Error in LoadWav, fmt subchunk_size is not 16.";
        return walk;
      }
      found.fmt = header + 8;
    }
    const int64_t odd = subchunk_size & 1;
    walk.passed_odd_body |= odd != 0;
    const int64_t step = subchunk_size + 8 + (pad_odd_bodies ? odd : 0);
    remaining -= step;
    at += uint64_t(step);
  }
  if (!found.fmt) {
    found.error = "Error in LoadWav, no fmt subchunk found.";
  } else if (!found.data) {
    found.error = "Error in LoadWav, no data subchunk found.";
  }
  return walk;
}

}  // namespace

WavChunks FindWavChunks(const uint8_t* bytes, int64_t chunk_size) {
  const Walk direct = WalkSubchunks(bytes, chunk_size, false);
  if (!direct.chunks.error || !direct.passed_odd_body) return direct.chunks;
  const Walk padded = WalkSubchunks(bytes, chunk_size, true);
  return padded.chunks.error ? direct.chunks : padded.chunks;
}

}  // namespace velkor
