#include "large_buffers.h"

#include <malloc.h>

namespace quotes::shell {

// By default glibc maps every block of 32 MiB or more (and, until a first
// one is freed, every block from 128 KiB) afresh from the kernel and unmaps
// it when freed. A reply of 16 MiB of JSON passes through several such
// blocks (the result text while it grows, the copies on its way out), and each
// fresh page costs a page fault: that made a reply just over 15 MiB take
// several times as long as one of 14 MiB. Taken from the heap and kept there,
// the blocks are mapped once and reused by every later reply.
void KeepLargeBuffersMapped() {
  mallopt(M_MMAP_MAX, 0);
  // The heap's free top is given back only beyond this much; below it the
  // pages stay for the next reply (at most about one reply's buffers).
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

}  // namespace quotes::shell
