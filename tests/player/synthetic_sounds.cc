/*
 * Makes repeatable test audio from seeds and serialises it into the bytes a loader would read.
 * Growl, Hiss and Word return mono floats at 16-bit scale, not limited to that range; WavBytes
 * clamps them and adds a WAV header. PackBytes then joins named byte blocks in the layout
 * SoundPack::Parse reads.
 */
#include "player/synthetic_sounds.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace earplay {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kRate = 44100;

// Lowest byte first, as WAV and the pack both need: 44100 is 0xAC44 and comes out as 44 AC 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<float> Growl(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> out(frames);
  float low = 0, lower = 0;
  for (int i = 0; i < frames; ++i) {
    // A one-pole low-pass; its cutoff is about coefficient * rate / 2 pi, so 0.08 gives some 560
    // Hz and 0.02 some 140 Hz.
    low += 0.08f * (noise(random) - low);  // below ~600 Hz
    lower += 0.02f * (low - lower);        // below ~150 Hz
    // Swings between 0.2 and 1.0 seven times a second.
    const float envelope = 0.6f + 0.4f * std::sin(kTwoPi * 7.0f * i / kRate);
    // Subtracting the lower low-pass from the higher leaves the band between them.
    out[i] = 30000.0f * (low - lower) * envelope;
  }
  return out;
}

std::vector<float> Hiss(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> out(frames);
  float low = 0;
  for (int i = 0; i < frames; ++i) {
    const float x = noise(random);
    low += 0.4f * (x - low);
    // What the low-pass did not follow is the high part of the noise.
    out[i] = 6000.0f * (x - low);
  }
  return out;
}

std::vector<float> Word(const std::vector<std::pair<float, float>>& segments) {
  // 3087 samples; multiplying before dividing keeps the integer result exact.
  const int segment = kRate * 7 / 100;
  std::vector<float> out;
  for (auto [a, b] : segments) {
    for (int i = 0; i < segment; ++i) {
      const float t = static_cast<float>(i) / kRate;
      // Ramps over 200 samples (4.5 ms) at both ends, since each segment restarts its tones and a
      // hard joint would click. Sample 50 is at a quarter of full level.
      const float fade = std::min(1.0f, std::min(i, segment - i) / 200.0f);
      out.push_back(8000.0f * fade * (std::sin(kTwoPi * a * t) + 0.6f * std::sin(kTwoPi * b * t)));
    }
  }
  return out;
}

std::vector<std::vector<float>> Words(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> low(250, 900), high(1000, 3500);
  std::vector<std::vector<float>> words;
  for (int w = 0; w < count; ++w) {
    std::vector<std::pair<float, float>> segments;
    // Lengths cycle through 4, 5, 6, 7, 8, so word 5 has 4 segments again.
    const int length = 4 + w % 5;
    // Braces evaluate left to right, so the low tone is drawn before the high one and a seed keeps
    // giving the same words.
    for (int s = 0; s < length; ++s) segments.push_back({low(random), high(random)});
    words.push_back(Word(segments));
  }
  return words;
}

std::vector<uint8_t> WavBytes(const std::vector<float>& samples) {
  std::vector<uint8_t> out;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the data
  // chunk's header make 36.
  PutU32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(out, 16);
  PutU16(out, 1);      // PCM
  PutU16(out, 1);      // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);      // block align
  // Bits per sample.
  PutU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutU32(out, data_bytes);
  for (float v : samples) {
    // Clamped first, because converting a float outside the 16-bit range is undefined.
    const auto s = static_cast<int16_t>(std::clamp(v, -32767.0f, 32767.0f));
    PutU16(out, static_cast<uint16_t>(s));
  }
  return out;
}

std::vector<uint8_t> PackBytes(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  std::vector<uint8_t> out;
  // The count and both lengths are 64-bit; nothing pads or separates the entries.
  PutU64(out, entries.size());
  for (const auto& [name, bytes] : entries) {
    PutU64(out, name.size());
    out.insert(out.end(), name.begin(), name.end());
    PutU64(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace earplay
