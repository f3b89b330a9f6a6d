// Small Ogg Vorbis files made on the spot with libvorbisenc.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor::test {

// Encodes interleaved 16-bit samples (`channels` per frame) as Ogg Vorbis.
std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& samples, int channels, int frames_per_second);

// The file with its last page's granule position (the stream's length in
// frames, as the decoder reads it) set to `frames`, its checksum made anew.
std::vector<uint8_t> WithClaimedLength(std::vector<uint8_t> ogg, uint64_t frames);

// `frames` stereo frames of two different tones, so a shifted read shows.
std::vector<int16_t> TestTones(int frames);

}  // namespace velkor::test
