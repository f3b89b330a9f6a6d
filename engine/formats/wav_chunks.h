// Where a WAV file's "fmt " and "data" subchunks lie.
#pragma once

#include <cstdint>

namespace velkor {

struct WavChunks {
  const uint8_t* fmt = nullptr;   // 16 bytes
  const uint8_t* data = nullptr;
  int64_t data_size = 0;
  // The LoadWav message for a walk that failed; null when both were found.
  const char* error = nullptr;
};

// Walks the subchunks of a RIFF/WAVE file whose 12-byte header has been
// checked, `chunk_size` being its RIFF size (at most size - 8). A subchunk
// follows the previous body directly, as these files have always been read.
// Standard RIFF puts one pad byte after an odd-sized body: when the direct
// walk fails after passing an odd body, the file is walked again with the
// pad, and that walk is taken if it finds both subchunks. So a file that the
// direct walk reads reads as before, and a file refused by both walks gets
// the direct walk's message.
WavChunks FindWavChunks(const uint8_t* bytes, int64_t chunk_size);

}  // namespace velkor
