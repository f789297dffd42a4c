// The command table's frame: names, argument rules, result encoding, database
// error texts and the poisoned lock.
#include "core/db_state.h"
#include "core/errors.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

using CommandTableTest = DbTest;

TEST_F(CommandTableTest, UnknownNamesAreNotFound) {
  for (const char* name : {"List_Quotes", "LIST_QUOTES", "list_quotes ", "", "drop_table"}) {
    // Names are matched exactly. Another case, a trailing blank, the empty name and unknown names
    // all fail with the name quoted back.
    Reply r = table_->Invoke(name, "{}");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "command `" + std::string(name) + "` not found");
  }
  // A name that is not UTF-8 still gives a readable UTF-8 text.
  Reply r = table_->Invoke("get\xff", "{}");
  // The byte 0xFF is not UTF-8 and is shown as U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(r.text, "command `get\xEF\xBF\xBD` not found");
}

// A caller that passes names as C strings would run "list_quotes" for these.
TEST_F(CommandTableTest, NamesWithANulAreRefused) {
  using namespace std::string_literals;
  // The s suffix builds a std::string that keeps the NUL and what follows it. Such a name is
  // refused outright, not matched on the part before the NUL.
  for (const std::string& name : {"list_quotes\0"s, "delete_quote\0x"s, "\0"s}) {
    Reply r = table_->Invoke(name, R"({"id":1})");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "command name contains a NUL character: refused");
  }
}

TEST_F(CommandTableTest, ArgumentsMustBeAJsonObject) {
  struct Case {
    const char* args;
    const char* expected_part;
  } cases[] = {
      {"", "not valid JSON"},
      {"{", "not valid JSON"},
      {"{\"id\":1} x", "not valid JSON"},
      {"[1]", "must be a JSON object, found an array"},
      {"null", "must be a JSON object, found null"},
      {"\"{}\"", "must be a JSON object, found a string"},
      {"7", "must be a JSON object, found the number 7"},
  };
  // Every case fails and the message names the command. Text after a complete object counts as
  // invalid JSON, and any other JSON value names the type found, such as the number 7.
  for (const Case& c : cases) {
    Reply r = table_->Invoke("list_quotes", c.args);
    EXPECT_FALSE(r.ok) << c.args;
    EXPECT_NE(r.text.find("list_quotes"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(c.expected_part), std::string::npos) << c.args << " -> " << r.text;
  }
}

// The `id` rules, shared by every command that takes one.
TEST_F(CommandTableTest, IdMustBeAnInteger) {
  // This gives id 1 a row, so an accepted id either finds a quote or gets kNoRowsText.
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0003"}}}});  // gets id 1
  struct Case {
    const char* args;
    bool accepted;
    const char* reason_part;
  } cases[] = {
      {R"({"id":1})", true, ""},
      {R"({"id":-7})", true, ""},  // no row: "Query returned no rows", not an argument error
      {R"({"id":9223372036854775807})", true, ""},
      {R"({"id":-9223372036854775808})", true, ""},
      {R"({})", false, "missing required key id"},
      {R"({"ID":1})", false, "missing required key id"},
      {R"({"id":1.0})", false, "the number 1.0"},
      {R"({"id":3.5})", false, "the number 3.5"},
      {R"({"id":1e0})", false, "fraction or an exponent"},
      {R"({"id":"1"})", false, "found a string"},
      {R"({"id":null})", false, "found null"},
      {R"({"id":true})", false, "found the boolean true"},
      {R"({"id":[1]})", false, "found an array"},
      {R"({"id":{}})", false, "found an object"},
      {R"({"id":9223372036854775808})", false, "out of range"},
      {R"({"id":18446744073709551615})", false, "out of range"},
      {R"({"id":-9223372036854775809})", false, "out of range"},
      {R"({"id":123456789012345678901234})", false, "out of range"},
  };
  // Accepted ids span the whole signed 64-bit range and may find no row. Refused ones start with
  // the argument-error prefix and give the reason: 1.0 is refused though whole, 1e0 for its
  // exponent, and 2^63 and beyond as out of range.
  for (const Case& c : cases) {
    Reply r = table_->Invoke("get_quote", c.args);
    if (c.accepted) {
      EXPECT_TRUE(r.ok || r.text == kNoRowsText) << c.args << " -> " << r.text;
    } else {
      EXPECT_FALSE(r.ok) << c.args;
      EXPECT_EQ(r.text.rfind("invalid args `id` for command `get_quote`: ", 0), 0u)
          << c.args << " -> " << r.text;
      EXPECT_NE(r.text.find(c.reason_part), std::string::npos) << c.args << " -> " << r.text;
    }
  }
}

// Record fields: absent takes the default, present must carry its type,
// null never stands in, unknown keys are ignored.
TEST_F(CommandTableTest, RecordFieldRules) {
  struct Case {
    const char* command;
    const char* args;
    const char* error_part;  // empty: accepted
  } cases[] = {
      {"save_quote", R"({"quote":{}})", ""},
      {"save_quote", R"({"quote":{"tax":7,"subtotal":1.5,"extra":null,"Tax":"x"}})", ""},
      {"save_quote", R"({"quote":{"id":-5}})", ""},
      {"save_quote", R"({})",
       "invalid args `quote` for command `save_quote`: missing required key quote"},
      {"save_quote", R"({"quote":null})",
       "`quote` for command `save_quote`: expected an object, found null"},
      {"save_quote", R"({"quote":[]})", "expected an object, found an array"},
      {"save_quote", R"({"quote":{"tax":null}})", "field `tax`: expected a number, found null"},
      {"save_quote", R"({"quote":{"tax":"7"}})", "field `tax`: expected a number, found a string"},
      {"save_quote", R"({"quote":{"id":1.5}})", "field `id`: expected a signed 64-bit integer"},
      {"save_quote", R"({"quote":{"notes":5}})",
       "field `notes`: expected a string, found the number 5"},
      {"save_quote", R"({"quote":{"items":[]}})",
       "field `items`: expected a string, found an array"},
      {"save_business", R"({"business":{"name":null}})",
       "`business` for command `save_business`: field `name`"},
      {"save_customer", R"({"customer":{"name":"A","email":null}})",
       "field `email`: expected a string, found null"},
      {"save_catalog_item", R"({"item":{"name":"A","price":"1"}})",
       "field `price`: expected a number"},
      {"save_catalog_item", R"({"item":{"name":"A","id":"2"}})", "field `id`"},
      {"save_logo", R"({})",
       "invalid args `logo` for command `save_logo`: missing required key logo"},
      {"save_logo", R"({"logo":null})",
       "`logo` for command `save_logo`: expected a string, found null"},
      {"open_url", R"({"url":7})", "`url` for command `open_url`: expected a string"},
  };
  for (const Case& c : cases) {
    // The row counts of the three tables are joined with slashes, such as 1/0/0, before each call,
    // so a refused call can be shown to have stored nothing.
    const std::string before = One("SELECT count(*) FROM quotes") + "/" +
                               One("SELECT count(*) FROM customers") + "/" +
                               One("SELECT count(*) FROM catalog");
    Reply r = table_->Invoke(c.command, c.args);
    // An empty error_part marks a call that must succeed. In those cases the unknown keys extra
    // and Tax are ignored, and a negative record id is accepted.
    if (*c.error_part == '\0') {
      EXPECT_TRUE(r.ok) << c.args << " -> " << r.text;
    } else {
      EXPECT_FALSE(r.ok) << c.args;
      EXPECT_NE(r.text.find(c.error_part), std::string::npos) << c.args << " -> " << r.text;
      EXPECT_EQ(One("SELECT count(*) FROM quotes") + "/" + One("SELECT count(*) FROM customers") +
                    "/" + One("SELECT count(*) FROM catalog"),
                before)
          << "a refused call stored something: " << c.args;
    }
  }
}

TEST_F(CommandTableTest, ExtraKeysAreIgnored) {
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0001"}}}});
  // Unknown keys, even null ones, leave the reply unchanged.
  EXPECT_EQ(Ok("get_quote", {{"id", 1}, {"verbose", true}, {"x", nullptr}}),
            Ok("get_quote", {{"id", 1}}));
  EXPECT_EQ(Ok("list_quotes", {{"anything", {1, 2}}}), Ok("list_quotes"));
}

TEST_F(CommandTableTest, RealValuesAreNumbersAndNonFiniteOnesNull) {
  // 12 goes in as an integer yet comes back as a JSON number equal to 12.0. 0.1 comes back as the
  // same double.
  Ok("save_quote", {{"quote", {{"total", 12}, {"subtotal", 0.1}}}});
  Reply r = Call("get_quote", {{"id", 1}});
  ASSERT_TRUE(r.ok);
  const Json q = Json::parse(r.text);
  EXPECT_TRUE(q["total"].is_number());
  EXPECT_EQ(q["total"].get<double>(), 12.0);
  EXPECT_EQ(q["subtotal"].get<double>(), 0.1);
  // Keys in record order.
  std::vector<std::string> keys;
  for (auto& [k, v] : q.items()) keys.push_back(k);
  // The keys appear in the record's field order, not sorted.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "id", "quote_number", "customer_name", "customer_email", "customer_phone",
                      "customer_address", "quote_date", "valid_until", "items", "subtotal", "tax",
                      "total", "notes", "currency", "discount_type", "discount_value", "status"}));
  // 9e999 and -9e999 lie beyond double range and are stored as infinities. JSON has no infinity,
  // so both read as null in get_quote and in list_quotes.
  Sql("UPDATE quotes SET total=9e999, tax=-9e999");
  const Json inf = Ok("get_quote", {{"id", 1}});
  EXPECT_TRUE(inf["total"].is_null());
  EXPECT_TRUE(inf["tax"].is_null());
  EXPECT_TRUE(Ok("list_quotes")[0]["total"].is_null());
}

TEST_F(CommandTableTest, UnreadableColumnNamesStorageClassIndexAndColumn) {
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0001"}}}});
  struct Case {
    const char* update;
    const char* command;
    const char* expected;
  } cases[] = {
      {"UPDATE quotes SET customer_name=x'00ff'", "get_quote",
       "Invalid column type Blob at index: 2, name: customer_name"},
      {"UPDATE quotes SET status=x'01'", "list_quotes",
       "Invalid column type Blob at index: 6, name: status"},
      {"UPDATE quotes SET total='lots'", "list_quotes",
       "Invalid column type Text at index: 5, name: total"},
      {"UPDATE quotes SET notes=CAST(x'c328' AS TEXT)", "get_quote",
       "Invalid column type Text at index: 12, name: notes (not valid UTF-8)"},
  };
  for (const Case& c : cases) {
    // Resetting the four columns first leaves only this case's column unreadable. The index is its
    // position in that command's own result, so total is 5 in list_quotes and notes is 12 in
    // get_quote.
    Sql("UPDATE quotes SET customer_name='', total=0, notes='', status=''");
    Sql(c.update);
    // list_quotes gets the id too and ignores it, so one call shape serves both commands.
    EXPECT_EQ(Err(c.command, {{"id", 1}}), c.expected) << c.update;
  }
}

TEST_F(CommandTableTest, MissingStateAndDesktopAreNamed) {
  // A table built with no state and no desktop. Database commands name the missing DbState,
  // open_url names itself, and an unknown name still fails.
  CommandTable bare(nullptr, nullptr);
  Reply r = bare.Invoke("list_quotes", "{}");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.text.find("DbState"), std::string::npos);
  EXPECT_NE(r.text.find("list_quotes"), std::string::npos);
  r = bare.Invoke("open_url", R"({"url":"https://example.com"})");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.text.find("open_url"), std::string::npos) << r.text;
  EXPECT_FALSE(bare.Invoke("nope", "{}").ok);
}

TEST_F(CommandTableTest, AbnormalFailureUnderTheLockPoisonsIt) {
  // A database error does not poison.
  EXPECT_THROW(state_->WithConnection([](Connection& c) { c.Prepare("SELECT nope"); }), DbError);
  EXPECT_TRUE(Call("list_quotes").ok);
  // Anything else does.
  EXPECT_THROW(state_->WithConnection([](Connection&) -> int { throw std::logic_error("boom"); }),
               std::logic_error);
  for (const char* name : {"list_quotes", "get_business", "export_csv", "list_catalog"}) {
    EXPECT_EQ(Err(name), kPoisonedText) << name;
  }
  EXPECT_EQ(Err("save_quote", {{"quote", Json::object()}}), kPoisonedText);
  // Argument errors and checks made before the lock still come first.
  EXPECT_NE(Err("get_quote").find("missing required key id"), std::string::npos);
  EXPECT_EQ(Err("save_customer", {{"customer", {{"name", " "}}}}), "name required");
  // open_url needs no connection.
  EXPECT_TRUE(Call("open_url", {{"url", "https://example.com/"}}).ok);
  // An empty list of proposed names shows export_csv, called in the loop above, stopped on the
  // poisoned lock before reaching its save dialog.
  EXPECT_TRUE(desktop_.proposed_names.empty()) << "export_csv opened its dialog";
}

}  // namespace
}  // namespace quotes::testing
