#include "automatic_backup.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "core/backup_folder.h"

namespace quotes::shell {

std::chrono::milliseconds AutomaticBackupDelay() {
  constexpr std::chrono::milliseconds kDefault{3000};
  const char* text = std::getenv("QUOTES_BACKUP_DELAY_MS");
  if (text == nullptr || *text == '\0') return kDefault;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  if (*end != '\0' || ms < 0) return kDefault;
  return std::chrono::milliseconds(ms);
}

AutomaticBackup::AutomaticBackup(std::filesystem::path db_file, std::chrono::milliseconds delay)
    : thread_(&AutomaticBackup::Run, this, std::move(db_file), delay) {}

AutomaticBackup::~AutomaticBackup() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quitting_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void AutomaticBackup::Run(std::filesystem::path db_file, std::chrono::milliseconds delay) {
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (cv_.wait_for(lock, delay, [this] { return quitting_; })) return;
  }
  // This thread only: the window's threads keep their priority.
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  try {
    backup::TakeAutomaticCopyIfDue(db_file, std::time(nullptr));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Marrowfield Quotes: the automatic backup failed: %s\n", e.what());
  }
}

}  // namespace quotes::shell
