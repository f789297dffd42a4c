// Sizing the text buffer of a large result.
#ifndef QUOTES_CORE_RESULT_BUFFER_H_
#define QUOTES_CORE_RESULT_BUFFER_H_

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

#include "db.h"

namespace quotes {

// Reserves room for a result read from the whole of a table: twice the
// database file, between 64 KiB and 1 GiB. Growing a string of tens of
// megabytes by doubling copies it again and again; the reservation is only
// address space until written. A failed reservation is harmless.
inline void ReserveForTable(std::string& out, const Connection& conn) {
  const uint64_t want = std::clamp<uint64_t>(conn.FileSize() * 2, 64 << 10, uint64_t{1} << 30);
  try {
    out.reserve(static_cast<size_t>(want));
  } catch (const std::bad_alloc&) {
  }
}

// Gives back a reservation that turned out far too large for a small result.
inline void TrimSmallResult(std::string& out) {
  if (out.size() < (1 << 20) && out.capacity() > 4 * out.size() + 4096) out.shrink_to_fit();
}

}  // namespace quotes

#endif  // QUOTES_CORE_RESULT_BUFFER_H_
