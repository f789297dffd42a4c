// Large blocks on transparent huge pages.
//
// A command's result (a quote list, a CSV export) is one string of tens of
// megabytes built by appending. With 4 KiB pages every first touch is a page
// fault, which dominated the runner's time; blocks of 1 MiB and more are
// therefore mapped on their own, 2 MiB aligned, with MADV_HUGEPAGE. Smaller
// blocks go to malloc as usual.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

constexpr size_t kBigBlock = size_t{1} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr int kMaxBig = 64;

struct BigBlock {
  void* ptr;
  size_t length;
};

std::mutex big_mu;
BigBlock big_blocks[kMaxBig];
std::atomic<int> big_count{0};

// An anonymous mapping of at least `size` bytes, 2 MiB aligned; nullptr on failure.
void* MapBig(size_t size) {
  const size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, length, MADV_HUGEPAGE);
  std::lock_guard<std::mutex> lock(big_mu);
  if (big_count.load() == kMaxBig) {
    munmap(p, length);
    return nullptr;
  }
  big_blocks[big_count.load()] = {p, length};
  big_count.fetch_add(1);
  return p;
}

// Unmaps `p` when it is a big block; false otherwise.
bool UnmapBig(void* p) {
  size_t length = 0;
  {
    std::lock_guard<std::mutex> lock(big_mu);
    int i = 0;
    const int count = big_count.load();
    while (i < count && big_blocks[i].ptr != p) ++i;
    if (i == count) return false;
    length = big_blocks[i].length;
    big_blocks[i] = big_blocks[count - 1];
    big_count.fetch_sub(1);
  }
  munmap(p, length);
  return true;
}

void* Allocate(size_t size) {
  if (size >= kBigBlock) {
    if (void* p = MapBig(size)) return p;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void Release(void* p) {
  if (p == nullptr) return;
  if (big_count.load(std::memory_order_relaxed) > 0 && UnmapBig(p)) return;
  std::free(p);
}

}  // namespace

void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
