// Ogg Vorbis encoding through libvorbisenc (variable bit rate), for the data
// tools and the tests; the engine itself only decodes. Built where
// libvorbisenc is found (target velkor_ogg_encoder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velkor {

struct OggVorbisSettings {
  int channels = 2;
  int frames_per_second = 44100;
  float quality = 0.4f;  // -0.1 .. 1.0
  // Fixed, so that the same signal always gives the same bytes.
  int serial = 1;
  // The ENCODER comment; none when null.
  const char* encoder_tag = nullptr;
};

// Encodes `frames` frames given channel by channel (planar[c][i], samples in
// -1 .. 1). Empty when the encoder refuses the settings.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<const float*>& planar, size_t frames,
                                     const OggVorbisSettings& settings);

}  // namespace velkor
