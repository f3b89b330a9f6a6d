// Helpers shared by the sound tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound.h"

namespace velkor::test {

// Runs `body` with the logger running in a fresh directory and returns the
// lines it wrote to log.txt.
std::vector<std::string> LoggedLines(const std::function<void()>& body);

// A loaded-looking Sound of `frames` PCM frames, left and right as given.
Sound PcmSound(int frames, int16_t left, int16_t right, const std::string& name = "tone.wav");
// A Sound over the given samples (interleaved stereo).
Sound PcmSound(const std::vector<int16_t>& samples, const std::string& name = "samples.wav");

// A WAV file: RIFF header, "fmt " of 16 bytes and a "data" subchunk.
std::vector<uint8_t> MakeWav(int channels, int sample_rate, int bits, const std::vector<uint8_t>& data,
                             int block_align = 0);

}  // namespace velkor::test

namespace velkor::test {
// `text` as a regular expression that matches it literally (death tests).
std::string Literal(const std::string& text);
}  // namespace velkor::test
