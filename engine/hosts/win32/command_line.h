// The command-line tail handed to the wide entry point (the engine takes the
// split arguments through SetArguments). Pure, no windows.h.
#pragma once

namespace velkor {

// A tail that starts with a double quote and ends with one (blanks after it
// aside) loses that last quote, in place: the tail lies inside the process's command-line buffer,
// so the split that follows sees the change. A quoted folder path ending in a
// backslash ("C:\games\") would otherwise be read with a literal quote at
// its end, the backslash escaping the closing quote.
void TrimCommandLineQuote(char16_t* tail);

// The argument part of a whole command line, as the C runtime hands it to
// the entry point: the program name (quoted or up to the first blank) and
// the blanks after it skipped. Points into `line`. Some runtimes hand the
// entry point a copy, so the trimming works on this tail of the buffer that
// GetCommandLineW returns.
char16_t* CommandLineTail(char16_t* line);

}  // namespace velkor
