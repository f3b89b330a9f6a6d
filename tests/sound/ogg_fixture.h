// Small Ogg Vorbis files made on the spot with libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor::test {

// Encodes interleaved 16-bit samples (`channels` per frame) as Ogg Vorbis.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int frames_per_second);

// `frames` stereo frames of two different tones, so a shifted read shows.
std::vector<int16_t> TestTones(int frames);

}  // namespace velkor::test
