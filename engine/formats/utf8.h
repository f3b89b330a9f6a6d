// UTF-8: how long the sequence a lead byte begins is and which bits of the
// code point it carries, and a code point written as UTF-8.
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

// How many bytes a code point takes in UTF-8.
constexpr int Utf8Length(uint32_t code_point) {
  return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

// Writes a code point as UTF-8 at `out`; returns the position after it.
inline char* EncodeUtf8(uint32_t c, char* out) {
  switch (Utf8Length(c)) {
    case 1:
      *out++ = static_cast<char>(c);
      break;
    case 2:
      *out++ = static_cast<char>(0xC0 | c >> 6);
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      break;
    case 3:
      *out++ = static_cast<char>(0xE0 | c >> 12);
      *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      break;
    default:
      *out++ = static_cast<char>(0xF0 | c >> 18);
      *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      break;
  }
  return out;
}

}  // namespace velkor
