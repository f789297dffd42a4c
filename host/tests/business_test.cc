// Business profile commands.
#include "core/errors.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

using BusinessTest = DbTest;

// The dump comparison checks both the seeded values and the order of the keys.
TEST_F(BusinessTest, FreshProfileIsTheSeedRow) {
  const Json b = Ok("get_business");
  EXPECT_EQ(b.dump(), R"({"name":"My Business","email":"","phone":"","address":"","logo":"",)"
                      R"("currency":"USD","quote_prefix":"QT-"})");
}

TEST_F(BusinessTest, SaveAppliesBlankFallbacksAndWritesAllSix) {
  Ok("save_logo", {{"logo", "data:image/png;base64,AAAA"}});
  // Whitespace-only or empty currency and prefix values fall back to USD and QT-, but any value
  // with visible text is stored untrimmed, as " INV- " shows.
  struct Case {
    Json input;
    const char* currency;
    const char* prefix;
  } cases[] = {
      {{{"name", "N"}, {"currency", "   "}, {"quote_prefix", ""}}, "USD", "QT-"},
      {{{"currency", "\u00A0EUR"}, {"quote_prefix", " INV- "}}, "\u00A0EUR", " INV- "},
      {{{"quote_prefix", "\u2003\n"}}, "USD", "QT-"},
  };
  for (const Case& c : cases) {
    // Email and phone are set before each case, so the checks below show that keys left out of the
    // next save clear those columns.
    Ok("save_business", {{"business", {{"email", "a@b.c"}, {"phone", "1"}}}});
    EXPECT_TRUE(Ok("save_business", {{"business", c.input}}).is_null());
    const Json b = Ok("get_business");
    EXPECT_EQ(b["currency"], c.currency);
    EXPECT_EQ(b["quote_prefix"], c.prefix);
    // The third case sends no name, so an empty name is expected.
    EXPECT_EQ(b["name"], c.input.value("name", ""));
    EXPECT_EQ(b["email"], "") << "a key left out must clear its column";
    EXPECT_EQ(b["phone"], "");
    EXPECT_EQ(b["logo"], "data:image/png;base64,AAAA") << "save_business never touches the logo";
  }
}

// NULL columns read back as their fallbacks, but empty strings stored directly are returned as
// they are.
TEST_F(BusinessTest, NullColumnsFallBackButEmptyTextsStay) {
  Sql("UPDATE business SET name=NULL, email=NULL, currency=NULL, quote_prefix=NULL");
  Json b = Ok("get_business");
  EXPECT_EQ(b["name"], "");
  EXPECT_EQ(b["currency"], "USD");
  EXPECT_EQ(b["quote_prefix"], "QT-");
  Sql("UPDATE business SET currency='', quote_prefix=''");
  b = Ok("get_business");
  EXPECT_EQ(b["currency"], "");
  EXPECT_EQ(b["quote_prefix"], "");
}

TEST_F(BusinessTest, LogoSaveAndRemove) {
  // A payload of more than 600 KiB checks that large data URLs come back intact.
  const std::string big = "data:image/png;base64," + std::string(600 * 1024, 'Q');
  Ok("save_logo", {{"logo", big}});
  EXPECT_EQ(Ok("get_business")["logo"], big);
  Ok("save_logo", {{"logo", ""}});
  // Saving an empty logo keeps the column as text, while remove_logo stores NULL, and both read
  // back as empty.
  EXPECT_EQ(One("SELECT typeof(logo) FROM business"), "text");
  EXPECT_EQ(Ok("get_business")["logo"], "");
  Ok("save_logo", {{"logo", "x"}});
  EXPECT_TRUE(Ok("remove_logo").is_null());
  EXPECT_EQ(One("SELECT typeof(logo) FROM business"), "null");
  EXPECT_EQ(Ok("get_business")["logo"], "");
}

// Without the row, reads fail, but each write still succeeds and none inserts a row.
TEST_F(BusinessTest, MissingRowFailsReadOnlyChangesSucceed) {
  Sql("DELETE FROM business");
  EXPECT_EQ(Err("get_business"), kNoRowsText);
  EXPECT_TRUE(Ok("save_business", {{"business", {{"name", "X"}}}}).is_null());
  EXPECT_TRUE(Ok("save_logo", {{"logo", "x"}}).is_null());
  EXPECT_TRUE(Ok("remove_logo").is_null());
  EXPECT_EQ(One("SELECT count(*) FROM business"), "0");
}

}  // namespace
}  // namespace quotes::testing
