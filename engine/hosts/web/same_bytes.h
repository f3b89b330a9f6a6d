// Whether two byte ranges are equal, compared 8 bytes at a step: the
// library's memcmp in WebAssembly goes byte by byte, too slow for a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velkor {

// The offset of the first 8-byte step where `a` and `b` differ (exact to the
// byte past the last whole step), or `size` when they are equal.
inline size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t size) {
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word_a, word_b;
    std::memcpy(&word_a, a + at, 8);
    std::memcpy(&word_b, b + at, 8);
    if (word_a != word_b) return at;
  }
  for (; at < size; ++at) {
    if (a[at] != b[at]) return at;
  }
  return size;
}

inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t size) { return FirstDifference(a, b, size) == size; }

}  // namespace velkor
