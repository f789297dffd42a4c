// Sizing the text buffer of a large result.
#ifndef QUOTES_CORE_RESULT_BUFFER_H_
#define QUOTES_CORE_RESULT_BUFFER_H_

#include <string>

#include "core/connection.h"

namespace quotes {

// Reserves room for a result read from the whole of a table: twice the
// database file, between 64 KiB and 1 GiB. Growing a string of tens of
// megabytes by doubling copies it again and again; the reservation is only
// address space until written. Where the system has transparent huge pages,
// asks for them on the reservation: with 4 KiB pages every first touch of a
// result of tens of megabytes is a page fault, which dominated the time of a
// large list or export. A failed reservation or refused advice is harmless.
void ReserveForTable(std::string& out, const Connection& conn);

// Gives back a reservation that turned out far too large for a small result.
void TrimSmallResult(std::string& out);

}  // namespace quotes

#endif  // QUOTES_CORE_RESULT_BUFFER_H_
