// For bench/fault/kill9.sh: the restore the start-up dialog offers for a
// damaged file, without the dialog, so that it can be killed at any moment.
//
//   damaged_restore_tool DB_FILE COPY
//
// Prints the number of quotes restored; exit 1 with the reason on failure.
#include <cstdio>
#include <ctime>
#include <exception>

#include "core/damaged_database.h"
#include "core/platform_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: damaged_restore_tool DB_FILE COPY\n");
    return 2;
  }
  try {
    const long long quotes =
        quotes::backup::ReplaceDamaged(quotes::platform::PathFromUtf8(argv[1]),
                                       quotes::platform::PathFromUtf8(argv[2]), std::time(nullptr));
    std::printf("%lld\n", quotes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
