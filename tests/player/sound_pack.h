// The recordings of the asset pack, as a player learns them: every WAV and
// Ogg entry turned into the samples the game would play.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace earplay {

struct Recording {
  std::vector<float> left, right;  // 44100 frames per second
  // What a non-positional play puts in both ears, averaged.
  std::vector<float> Mono() const;
};

class SoundPack {
 public:
  // Reads a pack file (engine/formats/pack_format.h).
  // Returns false with `error` set when the file is missing or malformed.
  bool Open(const std::string& path, std::string* error);
  // Parses pack bytes held in memory.
  bool Parse(const std::vector<uint8_t>& bytes, std::string* error);
  // The recording stored under `name`, decoded on first use; null when the
  // pack has no such sound or it cannot be decoded.
  const Recording* Find(const std::string& name);

 private:
  std::map<std::string, std::vector<uint8_t>> entries_;
  std::map<std::string, Recording> decoded_;
};

}  // namespace earplay
