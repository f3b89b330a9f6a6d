// Little-endian integers read from and written to bytes, as every file format
// of the engine, the game and the data tools stores them.
#pragma once

#include <cstdint>
#include <vector>

namespace velkor {

inline uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}
inline uint64_t ReadLe64(const uint8_t* bytes) { return ReadLe32(bytes) | uint64_t{ReadLe32(bytes + 4)} << 32; }

inline void StoreLe16(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}
inline void StoreLe32(uint8_t* out, uint32_t value) {
  StoreLe16(out, value);
  StoreLe16(out + 2, value >> 16);
}

inline void AppendLe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  AppendLe16(out, value);
  AppendLe16(out, value >> 16);
}
inline void AppendLe64(std::vector<uint8_t>& out, uint64_t value) {
  AppendLe32(out, static_cast<uint32_t>(value));
  AppendLe32(out, static_cast<uint32_t>(value >> 32));
}

}  // namespace velkor
