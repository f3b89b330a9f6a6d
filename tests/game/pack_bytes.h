// The bytes of an asset pack file, for tests of the pack readers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/formats/little_endian.h"
#include "engine/formats/pack_format.h"

namespace nevrin::testing {

// For hand-made damaged files.
inline void PutLength(std::vector<uint8_t>& out, uint64_t value) { velkor::AppendLe64(out, value); }

inline std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> binary;
  for (const auto& [name, data] : entries) binary.emplace_back(name, std::vector<uint8_t>(data.begin(), data.end()));
  return velkor::EncodePack(binary);
}

}  // namespace nevrin::testing
