// Every write the program makes to a database, with the Nth read, write, sync
// or truncate failing, for every N until the command no longer meets the
// failure: the command says it failed (or did all its work), and the file is
// sound and holds wholly the old or wholly the new data.
#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include "fault_vfs.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

namespace fs = std::filesystem;

// One database as the program opens it, in its own folder.
struct World {
  World() : db_path(dir.path() / "quotes.db") {
    state = OpenDatabase(db_path);
    table = std::make_unique<CommandTable>(state.get(), &desktop);
  }
  Reply Call(std::string_view name, const Json& args = Json::object()) {
    return table->Invoke(name, args.dump());
  }
  void Close() {
    table.reset();
    state.reset();
  }
  TempDir dir;
  fs::path db_path;
  FakeDesktop desktop;
  Json token;  // an import's preview, for its apply
  std::unique_ptr<DbState> state;
  std::unique_ptr<CommandTable> table;
};

// Runs `sql` on a connection of its own; the answer's rows joined, or
// "error: ..." when it fails.
std::string Query(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(U8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    out = std::string("error: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    out = std::string("error: ") + sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        out += t ? reinterpret_cast<const char*>(t) : "NULL";
        out += '|';
      }
      out += '\n';
    }
    if (rc != SQLITE_DONE) out = std::string("error: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::string Integrity(const fs::path& path) {
  return Query(path, "PRAGMA integrity_check");
}

// The rows a command can change, without the times it stamps.
std::string Fingerprint(const fs::path& path) {
  return Query(path,
               "SELECT id, quote_number, customer_name, items, total, notes, status FROM quotes "
               "ORDER BY id") +
         "--\n" +
         Query(path, "SELECT id, name, email, phone, address, notes FROM customers ORDER BY id");
}

void Seed(const fs::path& path) {
  const std::string r =
      Query(path,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
            "INSERT INTO quotes (quote_number, customer_name, notes, total) "
            "SELECT 'QT-' || i, 'Customer ' || i, printf('%.400c', 'n'), i * 10 FROM n");
  ASSERT_EQ(r.rfind("error", 0), std::string::npos) << r;
}

struct Operation {
  const char* name;
  // Brings a fresh world to the state before the command (unfailing).
  std::function<void(World&)> prepare;
  std::function<Reply(World&)> run;
  // The file the command writes: the database itself, or a copy's name in
  // the world's folder (its old state is then "no file").
  const char* written = nullptr;
  // save_quote files the customer after the quote is stored and drops that
  // step's failure on purpose: the quote must be whole, the customer row
  // may be missing.
  bool customer_optional = false;
};

// The fingerprint without the customers, for customer_optional.
std::string QuotesPart(const std::string& rows) {
  return rows.substr(0, rows.find("--\n"));
}

std::string BigNotes() {
  return std::string(9000, 'w');
}  // spans overflow pages

const Operation kOperations[] = {
    {"save_quote insert", [](World&) {},
     [](World& w) {
       return w.Call("save_quote", {{"quote", {{"quote_number", "NEW"}, {"notes", BigNotes()}}}});
     },
     nullptr, true},
    {"save_quote update", [](World&) {},
     [](World& w) {
       return w.Call("save_quote", {{"quote",
                                     {{"id", 7},
                                      {"quote_number", "QT-7b"},
                                      {"customer_name", "Changed"},
                                      {"notes", BigNotes()}}}});
     },
     nullptr, true},
    {"backup_database", [](World& w) { w.desktop.next_path = U8(w.dir.path() / "copy.db"); },
     [](World& w) { return w.Call("backup_database"); }, "copy.db"},
    {"restore_database",
     [](World& w) {
       w.desktop.next_path = U8(w.dir.path() / "copy.db");
       ASSERT_TRUE(w.Call("backup_database").ok);
       ASSERT_TRUE(w.Call("save_quote", {{"quote", {{"id", 1}, {"customer_name", "Later"}}}}).ok);
       ASSERT_TRUE(w.Call("delete_quote", {{"id", 2}}).ok);
       w.desktop.next_open_path = U8(w.dir.path() / "copy.db");
     },
     [](World& w) { return w.Call("restore_database"); }},
    {"import_customers apply",
     [](World& w) {
       std::string csv = "name,email,notes\n";
       for (int i = 0; i < 60; ++i) {
         csv += "Firm " + std::to_string(i) + ",f" + std::to_string(i) + "@x," +
                std::string(200, 'c') + "\n";
       }
       WriteFile(w.dir.path() / "list.csv", csv);
       w.desktop.next_open_path = U8(w.dir.path() / "list.csv");
       const Reply preview = w.Call("import_customers");
       ASSERT_TRUE(preview.ok) << preview.text;
       w.token = Json::parse(preview.text)["token"];
     },
     [](World& w) {
       return w.Call("import_customers", {{"apply", true}, {"token", w.token}});
     }},
};

fs::path Written(const World& w, const Operation& op) {
  return op.written ? w.dir.path() / op.written : w.db_path;
}

TEST(FaultSweep, EveryFailedCallLeavesTheOldOrTheNewDataAndIsReported) {
  FaultVfs vfs;
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    // A run with nothing failing gives the new data.
    std::string old_rows, new_rows, live_rows;
    {
      World w;
      Seed(w.db_path);
      op.prepare(w);
      if (::testing::Test::HasFatalFailure()) return;
      old_rows = Fingerprint(Written(w, op));
      live_rows = Fingerprint(w.db_path);
      const Reply r = op.run(w);
      ASSERT_TRUE(r.ok) << r.text;
      w.Close();
      new_rows = Fingerprint(Written(w, op));
      ASSERT_NE(old_rows, new_rows) << "the command must change something";
    }
    int64_t runs = 0, reported = 0, completed = 0, corrupt = 0, mixed = 0, silent = 0,
            no_customer = 0;
    for (int64_t n = 1; n < 20000; ++n) {
      World w;
      Seed(w.db_path);
      op.prepare(w);
      ASSERT_EQ(Fingerprint(Written(w, op)), old_rows);
      vfs.Arm(n);
      const Reply r = op.run(w);
      vfs.Disarm();
      const bool fired = vfs.fired();
      w.Close();
      if (!fired) {
        EXPECT_TRUE(r.ok) << r.text;
        break;
      }
      ++runs;
      const std::string integrity = Integrity(w.db_path);
      const std::string rows = Fingerprint(Written(w, op));
      bool sound = integrity == "ok|\n";
      if (op.written != nullptr) {
        // A copy that failed is no file; one that exists is whole.
        if (fs::exists(Written(w, op)) && Integrity(Written(w, op)) != "ok|\n") sound = false;
        EXPECT_EQ(Fingerprint(w.db_path), live_rows) << "N=" << n << ": a copy changed its source";
      }
      if (!sound) {
        ++corrupt;
        ADD_FAILURE() << "N=" << n << ": " << integrity;
      }
      if (r.ok) {
        ++completed;
        if (op.customer_optional && rows != new_rows && QuotesPart(rows) == QuotesPart(new_rows) &&
            rows.substr(QuotesPart(rows).size()) == old_rows.substr(QuotesPart(old_rows).size())) {
          ++no_customer;
        } else if (rows != new_rows) {
          ++silent;
          ADD_FAILURE() << "N=" << n << ": reported done (" << r.text << ") but the data is "
                        << (rows == old_rows ? "the old data" : "neither old nor new");
        }
      } else {
        ++reported;
        EXPECT_FALSE(r.text.empty()) << "N=" << n;
        if (rows != old_rows && rows != new_rows) {
          ++mixed;
          ADD_FAILURE() << "N=" << n << ": neither the old nor the new data (" << r.text << ")";
        }
      }
    }
    std::printf(
        "fault sweep %-24s N=1..%lld: %lld failed and said so, %lld completed anyway, "
        "%lld corrupt, %lld mixed, %lld silently incomplete (%lld without the auto-filed "
        "customer)\n",
        op.name, static_cast<long long>(runs), static_cast<long long>(reported),
        static_cast<long long>(completed), static_cast<long long>(corrupt),
        static_cast<long long>(mixed), static_cast<long long>(silent),
        static_cast<long long>(no_customer));
  }
}

}  // namespace
}  // namespace quotes::testing
