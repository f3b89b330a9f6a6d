// The bytes of an asset pack file, for tests of the pack readers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nevrin::testing {

// The lowest byte goes first whatever the host's byte order: 300 is written as 44, 1 and six
// zeros.
inline void PutLength(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutEntry(std::vector<uint8_t>& out, const std::string& name, const std::string& data) {
  PutLength(out, name.size());
  out.insert(out.end(), name.begin(), name.end());
  PutLength(out, data.size());
  out.insert(out.end(), data.begin(), data.end());
}

// The entry count leads, then the entries in the given order, with repeated names kept. An empty
// list gives eight zero bytes, which is still a whole pack.
inline std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<uint8_t> out;
  PutLength(out, entries.size());
  for (const auto& [name, data] : entries) PutEntry(out, name, data);
  return out;
}

}  // namespace nevrin::testing
