// ListReadAhead: the quote list's pages, read on a thread of their own while
// the window starts, for the page's first calls of list_quotes_page.
//
// The thread reads, on its own read-only connection to the database file,
// list_quotes_page {limit: first_limit}, then {before_id: the last id of the
// page before, limit: page_limit}, ... until a page shorter than its limit
// (the end of the list): the order the page asks in. Take() hands a page
// over only when its arguments are those of the next page read and no
// connection (the program's own included) has committed to the file since
// the thread began; the text is then byte for byte what ListQuotesPage
// returns for them. Anything else ends the read-ahead for good and the
// caller reads the page itself, as it would without one; so does any failure
// of the thread (the caller's own read then reports it).
//
// Once the last page is taken, or the read-ahead ends, the thread is joined
// and every page and connection freed. Destroying it stops the thread within
// a few rows and joins it.
//
// Thread safety: Take() and Stop() from one thread at a time (the one that
// answers commands).
#ifndef QUOTES_CORE_LIST_READ_AHEAD_H_
#define QUOTES_CORE_LIST_READ_AHEAD_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quotes {

class Connection;
class DbState;

class ListReadAhead {
 public:
  // Pages read but not yet taken stop the thread at this many bytes of text
  // until one is taken: a long list does not pile up in memory. About a
  // dozen large pages: more than are read before the page asks for the first
  // of them, and the thread reads them faster than the page takes them.
  static constexpr size_t kDefaultMaxReadyBytes = size_t{32} << 20;

  // Starts reading the list of the database file `state` has open; `state`
  // is used only here. 1 <= first_limit, page_limit <= kMaxListPage. Never
  // throws: when the file has no name (a memory database), the thread cannot
  // start, or anything fails, there is simply nothing to take.
  ListReadAhead(DbState& state, int64_t first_limit, int64_t page_limit,
                size_t max_ready_bytes = kDefaultMaxReadyBytes);
  ListReadAhead(const ListReadAhead&) = delete;
  ListReadAhead& operator=(const ListReadAhead&) = delete;
  ~ListReadAhead();

  // The text of list_quotes_page {before_id, limit} when it is the next page
  // read ahead and still current, waiting for it if the thread is reading it
  // now (or about to). Otherwise nullopt, and the read-ahead has ended.
  std::optional<std::string> Take(std::optional<int64_t> before_id, int64_t limit);

  // Ends the read-ahead: stops and joins the thread, frees everything.
  void Stop();

  // For tests: waits until the thread has read all it will (the end of the
  // list, a failure) or waits for pages to be taken (max_ready_bytes).
  void WaitIdleForTesting();

 private:
  struct Key {
    std::optional<int64_t> before_id;
    int64_t limit;
    bool operator==(const Key&) const = default;
  };
  struct Page {
    Key key;
    std::string text;
    bool last;  // shorter than its limit: the end of the list
  };

  void Run(std::string file);
  // True when no connection has committed since base_version_ was read.
  // Requires mu_ held and watch_ set.
  bool Unchanged();
  static int OnProgress(void* self);

  const int64_t first_limit_;
  const int64_t page_limit_;
  const size_t max_ready_bytes_;
  std::atomic<bool> stop_{false};

  std::mutex mu_;
  std::condition_variable cv_;
  // Guarded by mu_.
  bool ended_ = false;          // Take gives nothing more
  std::optional<Key> pending_;  // the page the thread reads now or next
  std::deque<Page> ready_;      // read, not yet taken, in order
  size_t ready_bytes_ = 0;
  // The thread's second connection, handed over once it has read
  // base_version_ and never used by the thread again; only ever asked for
  // PRAGMA data_version, which moves when another connection commits.
  std::unique_ptr<Connection> watch_;
  int64_t base_version_ = 0;

  std::thread thread_;  // touched only by the owner's thread
};

}  // namespace quotes

#endif  // QUOTES_CORE_LIST_READ_AHEAD_H_
