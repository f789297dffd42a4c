// The list read ahead on its own thread: the same bytes as the page's own
// read, and never a page that a commit has made stale.
#include "core/list_read_ahead.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/commands.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

class ListReadAheadTest : public DbTest {
 protected:
  // `n` quotes with ids from -2 up, repeated and NULL texts among them.
  void AddQuotes(int n) {
    Sql("WITH RECURSIVE k(i) AS (SELECT -2 UNION ALL SELECT i + 1 FROM k WHERE i < " +
        std::to_string(n - 3) +
        ") INSERT INTO quotes (id, quote_number, customer_name, total, status, currency) "
        "SELECT i, 'QT-' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'Customer ' || (i % 13) END, "
        "i * 1.25, CASE WHEN i % 5 = 0 THEN NULL ELSE 'sent' END, 'EUR' FROM k");
  }
  std::string Direct(std::optional<int64_t> before_id, int64_t limit) {
    return commands::ListQuotesPage(*state_, before_id, limit);
  }
  // The last id of a page, or nullopt when it is shorter than `limit`.
  static std::optional<int64_t> NextBefore(const std::string& page, int64_t limit) {
    const Json ids = Json::parse(page).at("id");
    if (static_cast<int64_t>(ids.size()) < limit) return std::nullopt;
    return ids.back().get<int64_t>();
  }
};

// Walks the list as the page does, taking every page from the read-ahead; a
// list that is a whole number of pages ends with an empty one.
TEST_F(ListReadAheadTest, PagesAreTheBytesOfTheOwnRead) {
  AddQuotes(3000);
  struct Case {
    int64_t first, page, pages;
  } cases[] = {{7, 500, 7}, {100, 100, 31}, {5000, 100000, 1}};
  for (const Case& c : cases) {
    ListReadAhead ahead(*state_, c.first, c.page);
    std::optional<int64_t> before;
    int64_t limit = c.first;
    int64_t pages = 0;
    for (;;) {
      std::optional<std::string> got = ahead.Take(before, limit);
      ASSERT_TRUE(got) << "page " << pages << " of case " << c.first << "/" << c.page;
      ASSERT_TRUE(*got == Direct(before, limit)) << "page " << pages;  // no 100 kB dump
      ++pages;
      before = NextBefore(*got, limit);
      limit = c.page;
      if (!before) break;
    }
    EXPECT_EQ(pages, c.pages);
    // Given it all: it has nothing more.
    EXPECT_FALSE(ahead.Take(std::nullopt, c.first));
  }
}

// Once another connection commits, the pages read before are stale: the
// table answers from the database, and the read-ahead has ended.
TEST_F(ListReadAheadTest, CommitAfterTheReadMakesThePagesFresh) {
  AddQuotes(2000);
  const struct {
    const char* what;
    std::function<void(int64_t id, const std::string& name)> commit;
  } cases[] = {
      {"a save through the table",
       [this](int64_t id, const std::string& name) {
         Ok("save_quote", {{"quote", {{"id", id}, {"customer_name", name}}}});
       }},
      {"a commit of another program",
       [this](int64_t id, const std::string& name) {
         Sql("UPDATE quotes SET customer_name='" + name + "' WHERE id=" + std::to_string(id));
       }},
  };
  for (const auto& c : cases) {
    ListReadAhead ahead(*state_, 10, 300);
    CommandTable table(state_.get(), &desktop_, &ahead);
    const Reply first = table.Invoke("list_quotes_page", R"({"limit":10})");
    ASSERT_TRUE(first.ok) << first.text;
    const int64_t before = *NextBefore(first.text, 10);
    ahead.WaitIdleForTesting();  // every page is read before the commit
    const std::string name = std::string("Changed by ") + c.what;
    c.commit(before - 1, name);
    const Reply second =
        table.Invoke("list_quotes_page", Json{{"before_id", before}, {"limit", 300}}.dump());
    ASSERT_TRUE(second.ok) << second.text;
    EXPECT_TRUE(second.text == Direct(before, 300)) << c.what;
    EXPECT_EQ(Json::parse(second.text)["customer_name"]["texts"][0], name) << c.what;
    EXPECT_FALSE(ahead.Take(before - 300, 300)) << c.what;
  }
}

// Arguments other than those of the next page, or a page the thread could
// not read, are answered by the table's own read, and end the read-ahead.
TEST_F(ListReadAheadTest, OtherArgumentsAndFailedReadsAreAnsweredNormally) {
  AddQuotes(1000);
  const int64_t second = 978;  // the first page's last id: 997 down to 978
  const struct {
    bool after_first;
    std::optional<int64_t> before_id;
    int64_t limit;
  } asked[] = {{false, std::nullopt, 21},
               {true, second, 200},
               {true, second + 1, 100},
               {true, std::nullopt, 20}};  // the list loaded again
  for (const auto& a : asked) {
    ListReadAhead ahead(*state_, 20, 100);
    ahead.WaitIdleForTesting();
    CommandTable table(state_.get(), &desktop_, &ahead);
    if (a.after_first) {
      ASSERT_TRUE(table.Invoke("list_quotes_page", R"({"limit":20})").ok);
    }
    Json args = {{"limit", a.limit}};
    if (a.before_id) args["before_id"] = *a.before_id;
    const Reply r = table.Invoke("list_quotes_page", args.dump());
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_TRUE(r.text == Direct(a.before_id, a.limit)) << args.dump();
    EXPECT_FALSE(ahead.Take(second, 100)) << args.dump();
  }

  Sql("UPDATE quotes SET status=x'01' WHERE id=990");
  ListReadAhead ahead(*state_, 20, 100);
  CommandTable table(state_.get(), &desktop_, &ahead);
  const Reply r = table.Invoke("list_quotes_page", R"({"limit":20})");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.text, "Invalid column type Blob at index: 6, name: status");
}

// Destroys `ahead`. When that has not returned after a minute it never will
// (the thread is not stopped and its read does not end), and as the thread
// cannot be abandoned the run ends here with a failure.
void DestroyOrFail(std::unique_ptr<ListReadAhead> ahead) {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mu);
    if (!cv.wait_for(lock, std::chrono::minutes(1), [&] { return done; })) {
      std::fprintf(stderr, "FAILED: destroying ListReadAhead did not stop its thread's read\n");
      std::_Exit(1);
    }
  });
  ahead.reset();
  {
    std::lock_guard<std::mutex> lock(mu);
    done = true;
  }
  cv.notify_all();
  watchdog.join();
}

// Destroyed at any point of a long read (or waiting for its pages to be
// taken), it stops the thread and returns.
TEST_F(ListReadAheadTest, DestroyedWhileReadingStops) {
  AddQuotes(300000);
  for (int delay_ms : {0, 1, 5, 30}) {
    for (size_t max_ready : {size_t{1}, ListReadAhead::kDefaultMaxReadyBytes}) {
      ListReadAhead ahead(*state_, commands::kMaxListPage, commands::kMaxListPage, max_ready);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
  }
  // A read that never ends by itself (the list as an endless view), so only
  // the stop can end it: a read that merely runs to its end would pass
  // above, only more slowly.
  Sql("ALTER TABLE quotes RENAME TO quotes_kept;"
      "CREATE VIEW quotes AS WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k) "
      "SELECT i AS id, 'QT-' || i AS quote_number, 'Customer' AS customer_name, "
      "'' AS quote_date, '' AS valid_until, i * 1.25 AS total, 'sent' AS status, "
      "'EUR' AS currency FROM k");
  for (int delay_ms : {0, 5, 30}) {
    for (size_t max_ready : {size_t{1}, ListReadAhead::kDefaultMaxReadyBytes}) {
      auto ahead = std::make_unique<ListReadAhead>(*state_, commands::kMaxListPage,
                                                   commands::kMaxListPage, max_ready);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      DestroyOrFail(std::move(ahead));
    }
  }
  Sql("DROP VIEW quotes; ALTER TABLE quotes_kept RENAME TO quotes");
  // The database is left as it was, and the program's own read still works.
  EXPECT_EQ(Json::parse(Direct(std::nullopt, 3))["id"], Json::parse("[299997,299996,299995]"));
}

}  // namespace
}  // namespace quotes::testing
