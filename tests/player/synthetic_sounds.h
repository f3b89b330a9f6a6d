// Test fixtures: made-up recordings with the traits that matter to the
// listener (a low growl, high hiss, tonal words) and a pack file holding them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace earplay {

// Noise band-passed around 150-600 Hz and slowly modulated.
std::vector<float> Growl(int frames, unsigned seed);
// Noise above ~3 kHz.
std::vector<float> Hiss(int frames, unsigned seed);
// A word: two-tone segments of 70 ms, (low, high) Hz each.
std::vector<float> Word(const std::vector<std::pair<float, float>>& segments);
// `count` distinct random words of 4 to 8 segments.
std::vector<std::vector<float>> Words(unsigned seed, int count);

// A 16-bit mono 44100 Hz WAV file.
std::vector<uint8_t> WavBytes(const std::vector<float>& samples);
// A pack file of (name, bytes) entries.
std::vector<uint8_t> PackBytes(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

}  // namespace earplay
