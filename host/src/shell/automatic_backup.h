// The automatic copy of the database, taken on a thread of its own a little
// after the window starts, so that neither the window nor its list waits
// for it.
#ifndef QUOTES_SHELL_AUTOMATIC_BACKUP_H_
#define QUOTES_SHELL_AUTOMATIC_BACKUP_H_

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace quotes::shell {

class AutomaticBackup {
 public:
  // After `delay` (start-up has the machine to itself meanwhile), takes the
  // copy of `db_file` when one is due (backup::TakeAutomaticCopyIfDue), on
  // its own read-only connection at a lower CPU priority. A failure is
  // written to standard error and shown in a native notice naming the
  // folder and the cause.
  AutomaticBackup(std::filesystem::path db_file, std::chrono::milliseconds delay);
  AutomaticBackup(const AutomaticBackup&) = delete;
  AutomaticBackup& operator=(const AutomaticBackup&) = delete;
  // Skips a copy not yet begun; one under way is finished (it is short, and
  // a copy cut off would only leave a temporary to sweep).
  ~AutomaticBackup();

 private:
  void Run(std::filesystem::path db_file, std::chrono::milliseconds delay);

  std::mutex mu_;
  std::condition_variable cv_;
  bool quitting_ = false;  // guarded by mu_
  std::thread thread_;
};

// How long after start the copy waits: 3 s, past the list's drawing at a
// hundred thousand quotes. QUOTES_BACKUP_DELAY_MS (a count of milliseconds)
// sets another, for the start-up benchmark's copy that overlaps start-up.
std::chrono::milliseconds AutomaticBackupDelay();

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_AUTOMATIC_BACKUP_H_
