// Characters that a window gets one byte at a time in a code page (ANSI
// WM_CHAR on Win32): a double-byte code page sends a lead byte, then a trail
// byte. Pure bookkeeping, so unit tests compile it directly; the conversion to
// UTF-16 is the platform's.
#pragma once

#include <cstdint>

namespace velkor {

class AnsiCharacterBytes {
 public:
  // Takes the next byte. Returns how many bytes of one whole character are now
  // in `out` (1, or 2 after a lead byte), or 0 while a lead byte waits for its
  // trail byte. A byte after a lead byte is always its trail, whatever its value.
  int Take(uint8_t byte, bool is_lead_byte, char out[2]);

 private:
  int lead_ = -1;  // the waiting lead byte, or -1
};

}  // namespace velkor
