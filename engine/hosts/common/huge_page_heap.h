// Start-up memory in 2 MB pages where the system offers them: the first touch
// of fresh memory is what loading mostly costs on virtual machines, where a
// fault on a 4 KB page can take tens of microseconds.
#pragma once

#include <cstddef>

namespace velkor {

// Call first thing in main, before any thread starts. With glibc on Linux:
// every thread allocates from the one main heap, which grows by brk only and
// never shrinks; `reserve_bytes` of it are set aside at once and marked for
// transparent huge pages, so the pack, the decoded sounds, the pictures and
// the navigation fields fault in 2 MB at a time. Beyond the reserve the heap
// grows as before. Elsewhere (Windows, the web, other C libraries) it does
// nothing. Returns whether the reserve was marked.
bool UseHugePageHeap(size_t reserve_bytes);

}  // namespace velkor
