// Start-up memory in 2 MB pages where the system offers them, made ready by a
// helper thread while the window opens: the first touch of fresh memory is
// what loading mostly costs on virtual machines, where a fault on a 4 KB page
// can take tens of microseconds and zeroing new memory runs at a few hundred
// megabytes per second.
#pragma once

#include <cstddef>

namespace velkor {

// Call first thing in main, before any thread starts. With glibc on Linux:
// every thread allocates from the one main heap, which grows by brk only and
// never shrinks; `reserve_bytes` of it are set aside at once and marked for
// transparent huge pages, so the pack, the decoded sounds, the pictures and
// the navigation fields fault in 2 MB at a time; and a detached thread faults
// in the first `prefault_bytes` of it meanwhile (loading uses the heap from
// the bottom up), so that loading finds them ready. Beyond the reserve the
// heap grows as before. Elsewhere (Windows, the web, other C libraries) it
// does nothing. Returns whether the reserve was marked.
bool UseHugePageHeap(size_t reserve_bytes, size_t prefault_bytes);

}  // namespace velkor
