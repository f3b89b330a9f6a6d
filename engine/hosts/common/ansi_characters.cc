// Code-page characters, one byte at a time, turned into code points.
#include "engine/hosts/common/ansi_characters.h"

namespace velkor {

int AnsiCharacterBytes::Take(uint8_t byte, bool is_lead_byte, char out[2]) {
  if (lead_ >= 0) {
    out[0] = static_cast<char>(lead_);
    out[1] = static_cast<char>(byte);
    lead_ = -1;
    return 2;
  }
  if (is_lead_byte) {
    lead_ = byte;
    return 0;
  }
  out[0] = static_cast<char>(byte);
  return 1;
}

}  // namespace velkor
