// UTF-8 lead bytes: how long the sequence a byte begins is, and which bits of
// the code point it carries.
#pragma once

#include <cstdint>

namespace velkor {

// 1 for an ASCII byte, 2 to 4 for the lead byte of a longer sequence, 0 for a
// byte that cannot begin one (a continuation byte, or 0xF8 and above).
constexpr int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

// The code point's bits in a lead byte that begins a sequence of `length`.
constexpr uint32_t Utf8LeadBits(uint8_t lead, int length) {
  return length <= 1 ? lead : lead & (0x7Fu >> length);
}

constexpr bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace velkor
