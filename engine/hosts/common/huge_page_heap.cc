// Start-up memory in 2 MB pages: glibc's heap on Linux, nothing elsewhere.
#include "engine/hosts/common/huge_page_heap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace velkor {

#if defined(__linux__) && defined(__GLIBC__)

bool UseHugePageHeap(size_t reserve_bytes) {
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
  return madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;
}

#else

bool UseHugePageHeap(size_t) { return false; }

#endif

}  // namespace velkor
