#include "engine/hosts/win32/command_line.h"

namespace velkor {

void TrimCommandLineQuote(char16_t* tail) {
  if (tail == nullptr || tail[0] != u'"') return;
  char16_t* last = tail;
  while (last[1] != 0) ++last;
  // Only a closing quote is dropped: any other last character is part of an
  // argument ("a b" c must keep its c).
  if (*last == u'"') *last = 0;
}

}  // namespace velkor
