// Splitting the wide command-line tail into arguments.
#include "engine/hosts/win32/command_line.h"

namespace velkor {

void TrimCommandLineQuote(char16_t* tail) {
  if (tail == nullptr || tail[0] != u'"') return;
  char16_t* last = tail;
  while (last[1] != 0) ++last;
  // Launchers (cmd among them) may leave blanks after the closing quote.
  while (last > tail && (*last == u' ' || *last == u'\t')) --last;
  // Only a closing quote is dropped: any other last character is part of an
  // argument ("a b" c must keep its c).
  if (*last == u'"') *last = 0;
}

char16_t* CommandLineTail(char16_t* line) {
  if (line == nullptr) return nullptr;
  char16_t* at = line;
  if (*at == u'"') {
    ++at;
    while (*at != 0 && *at != u'"') ++at;
    if (*at == u'"') ++at;
  } else {
    while (*at != 0 && *at != u' ' && *at != u'\t') ++at;
  }
  while (*at == u' ' || *at == u'\t') ++at;
  return at;
}

}  // namespace velkor
