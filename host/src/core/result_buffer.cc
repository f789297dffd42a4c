/*
 * Reserves a string for a whole-table result from the database file size, asks Linux for huge
 * pages over the reservation, and gives back most of it when the result stays small.
 */
#include "core/result_buffer.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quotes {
namespace {

// Marks the whole 2 MiB pages inside [p, p + n) for huge pages.
void AdviseHugePages([[maybe_unused]] char* p, [[maybe_unused]] size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  // This rounds `p` up and `p + n` down to 2 MiB: with `p` at 0x1F0000 and `n` of 5 MiB, begin is
  // 0x200000 and end is 0x600000, so two huge pages are advised.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(kHugePage - 1);
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

void ReserveForTable(std::string& out, const Connection& conn) {
  const uint64_t want = std::clamp<uint64_t>(conn.FileSize() * 2, 64 << 10, uint64_t{1} << 30);
  try {
    out.reserve(static_cast<size_t>(want));
  } catch (const std::bad_alloc&) {
    return;
  }
  AdviseHugePages(out.data(), out.capacity());
}

void TrimSmallResult(std::string& out) {
  if (out.size() < (1 << 20) && out.capacity() > 4 * out.size() + 4096) out.shrink_to_fit();
}

}  // namespace quotes
