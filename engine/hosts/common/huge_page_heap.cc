// Start-up memory in 2 MB pages, faulted in ahead of loading: glibc's heap on
// Linux, nothing elsewhere.
#include "engine/hosts/common/huge_page_heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#endif

namespace velkor {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

// Faults the range in, 2 MB at a time from the bottom, as the loading that
// runs meanwhile would (a page already there is left as it is).
void Prefault(uintptr_t from, uintptr_t to) {
  constexpr uintptr_t kStep = uintptr_t{2} << 20;
  for (uintptr_t at = from; at < to; at += kStep) {
    if (madvise(reinterpret_cast<void*>(at), std::min(kStep, to - at), MADV_POPULATE_WRITE) != 0) return;
  }
}

}  // namespace

bool UseHugePageHeap(size_t reserve_bytes, size_t prefault_bytes) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  // One heap for every thread, grown by brk in large steps, never trimmed and
  // never bypassed by separate mappings: the marked range stays in use.
  if (mallopt(M_ARENA_MAX, 1) == 0 || mallopt(M_MMAP_MAX, 0) == 0 || mallopt(M_TRIM_THRESHOLD, -1) == 0) {
    return false;
  }
  mallopt(M_TOP_PAD, static_cast<int>(kHugePage * 8));
  void* first = std::malloc(1);
  const auto start = reinterpret_cast<uintptr_t>(sbrk(0));
  void* reserve = std::malloc(reserve_bytes);
  std::free(reserve);
  std::free(first);
  const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = end & ~(kHugePage - 1);
  if (reserve == nullptr || to <= from) return false;
  if (madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return false;
  try {
    std::thread(Prefault, from, std::min<uintptr_t>(to, from + prefault_bytes)).detach();
  } catch (const std::system_error&) {
    // Loading faults the pages in itself.
  }
  return true;
}

#else

bool UseHugePageHeap(size_t, size_t) { return false; }

#endif

}  // namespace velkor
