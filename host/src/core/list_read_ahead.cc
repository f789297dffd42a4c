#include "core/list_read_ahead.h"

#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cassert>
#include <charconv>
#include <string_view>
#include <utility>

#include "core/commands.h"
#include "core/connection.h"
#include "core/db_state.h"

namespace quotes {
namespace {

// The thread gives up rather than wait long for another program's lock: the
// page's own read then waits, as it always has.
constexpr int kReadAheadBusyTimeoutMs = 100;
// How often (in SQLite VM steps, a few rows) a read looks at the stop flag.
constexpr int kProgressSteps = 1000;

// On two cores the thread would take CPU from WebKit's start-up and hold the
// first screen back; a little below the others it reads in what they leave,
// and still gets a core whenever the page waits for it. Linux keeps the nice
// value per thread. Failure is harmless.
void LowerThisThreadsPriority() {
#if defined(__linux__)
  constexpr int kNice = 5;
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kNice);
#endif
}

// The pages were the thread's, and glibc keeps a thread's freed blocks (more
// so as the shell asks it to keep large blocks mapped): without this the
// list's pages would stay resident for the life of the process.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int64_t DataVersion(Connection& conn) {
  Statement st = conn.Prepare("PRAGMA data_version");
  st.StepOneRow();
  return st.Int(0);
}

struct PageEnd {
  int64_t rows;
  int64_t last_id;  // meaningless when rows == 0
};

// The number of rows of a page's text and its last id, from its leading id
// column ({"id":[5,4,3],...}). nullopt when the text is not of that form.
std::optional<PageEnd> ReadPageEnd(std::string_view text) {
  constexpr std::string_view kHead = "{\"id\":[";
  if (text.substr(0, kHead.size()) != kHead) return std::nullopt;
  const size_t close = text.find(']', kHead.size());
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view ids = text.substr(kHead.size(), close - kHead.size());
  if (ids.empty()) return PageEnd{0, 0};
  int64_t rows = 1;
  for (char c : ids) rows += c == ',' ? 1 : 0;
  const std::string_view last = ids.substr(ids.rfind(',') + 1);  // npos + 1 == 0
  int64_t last_id = 0;
  const auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), last_id);
  if (ec != std::errc() || end != last.data() + last.size()) return std::nullopt;
  return PageEnd{rows, last_id};
}

}  // namespace

ListReadAhead::ListReadAhead(DbState& state, int64_t first_limit, int64_t page_limit,
                             size_t max_ready_bytes)
    : first_limit_(first_limit), page_limit_(page_limit), max_ready_bytes_(max_ready_bytes) {
  assert(first_limit >= 1 && first_limit <= commands::kMaxListPage);
  assert(page_limit >= 1 && page_limit <= commands::kMaxListPage);
  try {
    // The file as SQLite resolved it: the very file the program has open.
    std::string file = state.WithConnection([](Connection& conn) {
      const char* name = sqlite3_db_filename(conn.handle(), "main");
      return std::string(name != nullptr ? name : "");
    });
    if (!file.empty()) {
      pending_ = Key{std::nullopt, first_limit_};
      thread_ = std::thread(&ListReadAhead::Run, this, std::move(file));
      return;
    }
  } catch (...) {
    // Nothing to take; the pages are read as they are asked for.
  }
  pending_.reset();
  ended_ = true;
}

ListReadAhead::~ListReadAhead() {
  Stop();
}

void ListReadAhead::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ended_ = true;
    stop_ = true;
    cv_.notify_all();
  }
  const bool ran = thread_.joinable();
  if (ran) thread_.join();
  {
    std::lock_guard<std::mutex> lock(mu_);
    ready_.clear();
    ready_bytes_ = 0;
    watch_.reset();
  }
  if (ran) ReturnFreedMemory();
}

std::optional<std::string> ListReadAhead::Take(std::optional<int64_t> before_id, int64_t limit) {
  const Key key{before_id, limit};
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (ended_) return std::nullopt;
    // The page being read now is waited for rather than read twice.
    cv_.wait(lock, [&] { return !ready_.empty() || pending_ != key; });
    if (!ready_.empty() && ready_.front().key == key && Unchanged()) {
      Page page = std::move(ready_.front());
      ready_.pop_front();
      ready_bytes_ -= page.text.size();
      cv_.notify_all();
      if (!page.last) return std::move(page.text);
      lock.unlock();
      Stop();
      return std::move(page.text);
    }
  }
  Stop();
  return std::nullopt;
}

bool ListReadAhead::Unchanged() {
  if (!watch_) return false;
  try {
    return DataVersion(*watch_) == base_version_;
  } catch (...) {
    return false;
  }
}

int ListReadAhead::OnProgress(void* self) {
  return static_cast<ListReadAhead*>(self)->stop_.load(std::memory_order_relaxed) ? 1 : 0;
}

void ListReadAhead::Run(std::string file) {
  LowerThisThreadsPriority();
  try {
    constexpr int kFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    // The baseline is read before any page, so a commit that any page could
    // have missed moves the watch's data_version past it.
    auto watch =
        std::make_unique<Connection>(Connection::Open(file, kFlags, kReadAheadBusyTimeoutMs));
    const int64_t base = DataVersion(*watch);
    Connection reader = Connection::Open(file, kFlags, kReadAheadBusyTimeoutMs);
    sqlite3_progress_handler(reader.handle(), kProgressSteps, &ListReadAhead::OnProgress, this);
    {
      std::lock_guard<std::mutex> lock(mu_);
      watch_ = std::move(watch);
      base_version_ = base;
    }
    Key key{std::nullopt, first_limit_};
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mu_);
        assert(pending_ == key);
        cv_.wait(lock, [&] { return stop_ || ready_bytes_ < max_ready_bytes_; });
        if (stop_) break;
      }
      std::string text = commands::ListQuotesPage(reader, key.before_id, key.limit);
      const std::optional<PageEnd> end = ReadPageEnd(text);
      if (!end) break;
      const bool last = end->rows < key.limit;
      std::lock_guard<std::mutex> lock(mu_);
      ready_bytes_ += text.size();
      ready_.push_back(Page{key, std::move(text), last});
      if (last) break;
      key = Key{end->last_id, page_limit_};
      pending_ = key;
      cv_.notify_all();
    }
  } catch (...) {
    // A failed read (a stop included) ends the read-ahead quietly: the
    // page's own read of the same page reports whatever is wrong.
  }
  std::lock_guard<std::mutex> lock(mu_);
  pending_.reset();
  cv_.notify_all();
}

void ListReadAhead::WaitIdleForTesting() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [&] { return !pending_ || ready_bytes_ >= max_ready_bytes_; });
}

}  // namespace quotes
