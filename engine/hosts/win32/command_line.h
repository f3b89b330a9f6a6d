// The command-line tail handed to the wide entry point. Pure, no windows.h.
#pragma once

namespace velkor {

// A tail that starts with a double quote and ends with one loses that last
// quote, in place: the tail lies inside the process's command-line buffer,
// so the split that follows sees the change. A quoted folder path ending in a
// backslash ("C:\games\") would otherwise be read with a literal quote at
// its end, the backslash escaping the closing quote.
void TrimCommandLineQuote(char16_t* tail);

}  // namespace velkor
