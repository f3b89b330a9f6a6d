/*
 * Turns the WAV and Ogg entries of a pack into stereo float samples. Open reads the whole file and
 * hands it to Parse, which stores each entry's bytes still encoded. Find decodes an entry when it
 * is first asked for and keeps the result for later calls.
 */
#include "player/sound_pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"

#include "engine/formats/pack_format.h"
#include "engine/sound/sound.h"

namespace earplay {
namespace {

// Values keep their 16-bit scale, up to 32767 rather than 1. Zero frames count as failure.
bool FromInterleaved(const int16_t* samples, int64_t frames, Recording& out) {
  out.left.resize(frames);
  out.right.resize(frames);
  for (int64_t i = 0; i < frames; ++i) {
    out.left[i] = samples[2 * i];
    out.right[i] = samples[2 * i + 1];
  }
  return frames > 0;
}

bool StartsWith(const std::vector<uint8_t>& data, const char* tag) {
  // The size test comes first so that the comparison cannot read past short data.
  return data.size() >= 4 && std::equal(tag, tag + 4, data.begin());
}

// The same conversions the game's loader makes: WAV to 44100 Hz stereo,
// Ogg decoded to two channels and taken as 44100 Hz whatever its rate. The
// bytes say which they are.
bool Decode(const std::vector<uint8_t>& data, Recording& out) {
  if (StartsWith(data, "RIFF")) {
    const auto instance = velkor::LoadWav(data.data(), data.size());
    return instance && FromInterleaved(instance->GetWavData(), instance->FrameCount(), out);
  }
  if (StartsWith(data, "OggS")) {
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(data.data(), static_cast<int>(data.size()), &error, nullptr);
    if (!decoder) return false;
    const int64_t frames = stb_vorbis_stream_length_in_samples(decoder);
    std::vector<int16_t> samples(frames * 2, 0);
    // The length is in shorts, not frames: 1000 frames pass 2000.
    stb_vorbis_get_samples_short_interleaved(decoder, 2, samples.data(), static_cast<int>(samples.size()));
    stb_vorbis_close(decoder);
    return FromInterleaved(samples.data(), frames, out);
  }
  return false;
}

}  // namespace

std::vector<float> Recording::Mono() const {
  std::vector<float> mono(left.size());
  for (size_t i = 0; i < left.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
  return mono;
}

bool SoundPack::Open(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return Parse(bytes, error);
}

bool SoundPack::Parse(const std::vector<uint8_t>& bytes, std::string* error) {
  std::vector<velkor::PackEntryView> entries;
  if (!velkor::ReadPackEntries(bytes.data(), bytes.size(), entries, *error)) return false;
  // A later entry of the same name replaces an earlier one.
  for (const velkor::PackEntryView& entry : entries) {
    // Copied because Open's buffer is gone once it returns.
    entries_[std::string(entry.name)].assign(entry.data.begin(), entry.data.end());
  }
  return true;
}

const Recording* SoundPack::Find(const std::string& name) {
  if (const auto done = decoded_.find(name); done != decoded_.end()) return &done->second;
  const auto entry = entries_.find(name);
  if (entry == entries_.end()) return nullptr;
  Recording recording;
  if (!Decode(entry->second, recording)) return nullptr;
  // Map nodes never move, so pointers handed out earlier survive later insertions. A failed decode
  // is not remembered and runs again on the next call.
  return &(decoded_[name] = std::move(recording));
}

}  // namespace earplay
