// A SQLite VFS for tests that wraps the default one and, once armed, fails the
// Nth read, write, sync or truncate with the I/O error SQLite would see from
// a failing disk. Installed as the default VFS, so the program's own opening
// code runs over it unchanged.
#ifndef QUOTES_TESTS_FAULT_VFS_H_
#define QUOTES_TESTS_FAULT_VFS_H_

#include <cstdint>

namespace quotes::testing {

class FaultVfs {
 public:
  // Registers the wrapper as the default VFS; the destructor puts the
  // previous default back. One at a time.
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Counts calls from now on and fails call number `n` (1-based), once;
  // 0 counts without failing.
  void Arm(int64_t n);
  void Disarm();
  // Calls counted since Arm, and whether the failure was given.
  int64_t calls() const;
  bool fired() const;
};

}  // namespace quotes::testing

#endif  // QUOTES_TESTS_FAULT_VFS_H_
