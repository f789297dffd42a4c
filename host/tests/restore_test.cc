// RestoreInto's promises that no other test reaches: the tables and the
// business row put back after the copy, and no data replaced without its
// safety copy.
#include <sqlite3.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>

#include "test_util.h"

namespace quotes::testing {
namespace {

namespace fs = std::filesystem;

class RestoreTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Ok("save_quote", {{"quote", {{"customer_name", "Kept"}}}});
    Ok("save_quote", {{"quote", {{"customer_name", "Second"}}}});
  }
  // A good copy of the current data, written through backup_database.
  fs::path Copy(const std::string& name) {
    const fs::path path = dir_.path() / name;
    desktop_.next_path = U8(path);
    EXPECT_EQ(Ok("backup_database"), U8(path));
    return path;
  }
};

// A copy passes its check with the quotes table alone; the restore puts the
// rest back, as the next start would, so every command works at once.
TEST_F(RestoreTest, PutsBackTheTablesAndTheBusinessRowTheCopyLacks) {
  Ok("save_business", {{"business", {{"name", "Before"}}}});
  Ok("save_customer", {{"customer", {{"name", "Before"}}}});
  Ok("save_catalog_item", {{"item", {{"name", "Before"}, {"price", 3}}}});
  struct Case {
    const char* what;
    const char* sql;
  } cases[] = {
      {"no other table", "DROP TABLE business; DROP TABLE customers; DROP TABLE catalog;"},
      {"no business row", "DELETE FROM business;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = Copy(std::string("lacking-") + std::to_string(&c - cases) + ".db");
    SqlOnFile(copy, c.sql);
    desktop_.next_open_path = U8(copy);
    EXPECT_EQ(Ok("restore_database"), 2);
    EXPECT_EQ(One("SELECT count(*) FROM business WHERE id=1"), "1");
    EXPECT_EQ(Ok("get_business")["name"], "My Business");
    if (std::string(c.what) == "no other table") {
      EXPECT_EQ(Ok("list_customers"), Json::array());
      EXPECT_EQ(Ok("list_catalog"), Json::array());
    }
    Ok("save_customer", {{"customer", {{"name", "After"}}}});
    Ok("save_catalog_item", {{"item", {{"name", "After"}, {"price", 1}}}});
    Ok("save_business", {{"business", {{"name", "After"}}}});
    EXPECT_EQ(Ok("get_business")["name"], "After");
  }
}

// When the current data cannot be copied first, the restore stops there:
// nothing is replaced, however good the chosen file.
TEST_F(RestoreTest, WithoutItsSafetyCopyNothingIsReplaced) {
  const fs::path copy = Copy("good.db");
  Ok("save_quote", {{"quote", {{"id", 1}, {"customer_name", "Current"}}}});
  Ok("delete_quote", {{"id", 2}});
  const fs::path backups = dir_.path() / "backups";

  struct Case {
    const char* what;
    bool (*block)(const fs::path& backups);
    void (*unblock)(const fs::path& backups);
  } cases[] = {
      {"a file where the backups folder goes",
       [](const fs::path& b) {
         std::ofstream(b) << "not a folder";
         return true;
       },
       [](const fs::path& b) { fs::remove(b); }},
#ifndef _WIN32
      // The folder is there but takes no new file (root too: chattr +i).
      {"a backups folder that takes no new file",
       [](const fs::path& b) {
         fs::create_directory(b);
         if (geteuid() != 0) {
           fs::permissions(b, fs::perms::owner_read | fs::perms::owner_exec);
           return true;
         }
         return std::system(("chattr +i '" + b.string() + "' 2>/dev/null").c_str()) == 0;
       },
       [](const fs::path& b) {
         if (geteuid() == 0) {
           [[maybe_unused]] int rc =
               std::system(("chattr -i '" + b.string() + "' 2>/dev/null").c_str());
         }
         fs::permissions(b, fs::perms::owner_all);
         fs::remove_all(b);
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.block(backups)) {
      c.unblock(backups);
      continue;  // this file system cannot refuse root a new file
    }
    desktop_.next_open_path = U8(copy);
    const std::string error = Err("restore_database");
    c.unblock(backups);
    EXPECT_EQ(error.rfind("the current data could not be copied first: ", 0), 0u) << error;
    EXPECT_EQ(One("SELECT customer_name FROM quotes WHERE id=1"), "Current");
    EXPECT_EQ(One("SELECT count(*) FROM quotes"), "1");
  }
}

}  // namespace
}  // namespace quotes::testing
