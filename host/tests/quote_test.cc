// Quote commands: list, get, save (with the customer auto-save), delete and
// duplicate (with its copy numbering).
#include <set>

#include "core/commands.h"
#include "core/errors.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

using QuoteTest = DbTest;

// Every value here differs from the read defaults checked below (USD, percent, draft, empty
// texts), so a field that save_quote dropped or get_quote failed to read would show as a mismatch.
// The items field is a JSON string stored as text, not an array.
Json FullQuote() {
  return {{"quote_number", "QT-0007"},
          {"customer_name", "Harbor Bakery"},
          {"customer_email", "orders@harbor.example"},
          {"customer_phone", "+1 (214) 555-1234"},
          {"customer_address", "1 Quay St\nPortside"},
          {"quote_date", "2025-03-05"},
          {"valid_until", "2025-04-04"},
          {"items", R"([{"description":"Shelf","qty":2,"price":75}])"},
          {"subtotal", 150},
          {"tax", 7.5},
          {"total", 161.25},
          {"notes", "Thanks"},
          {"currency", "EUR"},
          {"discount_type", "flat"},
          {"discount_value", 0.5},
          {"status", "accepted"}};
}

// save_quote answers with the new row's id. Erasing only id and then comparing the whole object
// also proves that get_quote adds no other key.
TEST_F(QuoteTest, SaveThenGetRoundTripsEveryField) {
  const int64_t id = Ok("save_quote", {{"quote", FullQuote()}}).get<int64_t>();
  Json expected = FullQuote();
  Json got = Ok("get_quote", {{"id", id}});
  EXPECT_EQ(got["id"], id);
  got.erase("id");
  EXPECT_EQ(got, expected);
}

// A has the later quote_date but is saved first, so B coming first shows the order is by id,
// newest row first, not by date. The key order of a list record is compared as well.
TEST_F(QuoteTest, ListIsNewestFirstWithListRecordKeys) {
  EXPECT_EQ(Ok("list_quotes"), Json::array());
  Ok("save_quote", {{"quote", {{"quote_number", "A"}, {"quote_date", "2030-01-01"}}}});
  Ok("save_quote", {{"quote", {{"quote_number", "B"}, {"quote_date", "2020-01-01"}}}});
  const Json list = Ok("list_quotes");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["quote_number"], "B");
  EXPECT_EQ(list[1]["quote_number"], "A");
  std::vector<std::string> keys;
  for (auto& [k, v] : list[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "quote_number", "customer_name", "quote_date",
                                            "valid_until", "total", "status", "currency"}));
}

// The row is made by hand, so only id is set and every other column is NULL. Reading it shows the
// defaults that list_quotes and get_quote put in place of NULL.
TEST_F(QuoteTest, NullColumnsReadAsTheirDefaults) {
  Sql("INSERT INTO quotes (id) VALUES (1)");
  Sql("UPDATE quotes SET currency=NULL, discount_type=NULL, discount_value=NULL, status=NULL");
  const Json list = Ok("list_quotes");
  EXPECT_EQ(list, Json::parse(R"([{"id":1,"quote_number":"","customer_name":"","quote_date":"",
      "valid_until":"","total":0,"status":"draft","currency":"USD"}])"));
  const Json q = Ok("get_quote", {{"id", 1}});
  EXPECT_EQ(q["discount_type"], "percent");
  EXPECT_EQ(q["items"], "");
  EXPECT_EQ(q["subtotal"], 0);
  EXPECT_EQ(q["status"], "draft");
  EXPECT_EQ(q["currency"], "USD");
}

// Row `row`'s reference of a text column sent by reference: `width`
// base64url digits, most significant first.
size_t RefAt(const Json& column, size_t row) {
  // A character's position in this alphabet is its value: 'A' is 0, 'Z' is 25, 'a' is 26, '0' is
  // 52, '-' is 62 and '_' is 63.
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // Each row has exactly width digits, so row i's digits start at i * width in refs.
  const size_t width = column.at("width").get<size_t>();
  const auto& refs = column.at("refs").get_ref<const std::string&>();
  size_t ref = 0;
  // Worked example: width 2, refs "ABBA", row 1 reads 'B' then 'A', giving 1 * 64 + 0 = 64.
  for (size_t d = 0; d < width; ++d) {
    const size_t digit = digits.find(refs.at(row * width + d));
    EXPECT_NE(digit, std::string::npos);
    ref = ref * 64 + digit;
  }
  return ref;
}

// A page of list_quotes_page (columns; texts by reference) as list records.
Json PageRecords(const Json& page) {
  // The row count comes from id, which this decoding treats as a plain array.
  const size_t rows = page.at("id").size();
  for (auto& [key, column] : page.items()) {
    // A column sent by reference must hold exactly width digits for each row. A short or long refs
    // would misalign every later row.
    if (column.is_object()) {
      EXPECT_EQ(column.at("refs").get_ref<const std::string&>().size(),
                rows * column.at("width").get<size_t>())
          << key;
    }
  }
  Json records = Json::array();
  for (size_t i = 0; i < rows; ++i) {
    Json r = Json::object();
    for (auto& [key, column] : page.items()) {
      // A plain array column is indexed by row. A referenced column looks up texts at the decoded
      // position.
      r[key] = column.is_object() ? column.at("texts").at(RefAt(column, i)) : column.at(i);
    }
    records.push_back(r);
  }
  return records;
}

// The pages, walked from the newest by the last id of each, make up
// list_quotes exactly, gaps of deleted and hand-made ids (0, negative) included.
TEST_F(QuoteTest, ListPagesWalkTheWholeListByKeyset) {
  // On an empty table, every text column still comes back as a by-reference object with no texts,
  // width 1 and empty refs. Only id and total are plain arrays. The check compares dump() output,
  // so key order matters too.
  const Json empty = Ok("list_quotes_page", {{"limit", 5}});
  const std::string no_texts = R"({"texts":[],"width":1,"refs":""})";
  std::string expected = R"({"id":[])";
  for (const char* key : {"quote_number", "customer_name", "quote_date", "valid_until", "total",
                          "status", "currency"}) {
    expected.append(",\"").append(key).append("\":").append(
        std::string_view(key) == "total" ? "[]" : no_texts);
  }
  EXPECT_EQ(empty.dump(), expected + "}");
  // Two hand-made ids and eight saved quotes, less the two deleted, leave the 8 rows asserted
  // below.
  Sql("INSERT INTO quotes (id, quote_number) VALUES (-4, 'N'), (0, 'Z')");
  for (int i = 1; i <= 8; ++i) {
    Ok("save_quote", {{"quote", {{"quote_number", "QT-" + std::to_string(i)}}}});
  }
  Sql("DELETE FROM quotes WHERE quote_number IN ('QT-3', 'QT-6')");
  // A row with NULL list columns checks that pages read the same defaults as list_quotes.
  Sql("UPDATE quotes SET status=NULL, currency=NULL, total=NULL WHERE quote_number='QT-5'");
  const Json all = Ok("list_quotes");
  ASSERT_EQ(all.size(), 8u);
  // A limit of 1 gives one row per page. A limit of 3 gives pages of 3, 3 and 2. A limit of 8
  // gives exactly all rows in one page, and 100 is more than every row.
  for (int limit : {1, 3, 8, 100}) {
    Json walked = Json::array();
    Json page = PageRecords(Ok("list_quotes_page", {{"limit", limit}}));
    while (!page.empty()) {
      EXPECT_LE(page.size(), static_cast<size_t>(limit));
      for (const Json& r : page) walked.push_back(r);
      // Each next page asks for ids below the last one seen. The loop ends on the first empty
      // page.
      page =
          PageRecords(Ok("list_quotes_page", {{"before_id", page.back()["id"]}, {"limit", limit}}));
    }
    EXPECT_EQ(walked, all) << "limit " << limit;
  }
  // An id beyond every row starts at the newest; the lowest id ends the list.
  EXPECT_EQ(PageRecords(Ok("list_quotes_page", {{"before_id", INT64_MAX}, {"limit", 2}}))[0],
            all[0]);
  // The id -4 is the lowest, so no row lies before it.
  EXPECT_EQ(PageRecords(Ok("list_quotes_page", {{"before_id", -4}, {"limit", 2}})), Json::array());
  // Rows below id 1 are 0 and -4, the last two entries of the newest-first list, even though the
  // limit of 9 would allow more.
  EXPECT_EQ(PageRecords(Ok("list_quotes_page", {{"before_id", 1}, {"limit", 9}})),
            Json::array({all[6], all[7]}));
}

// Each distinct text of a column is sent once per page, in order of first use.
TEST_F(QuoteTest, ListPageSendsARepeatedTextOnce) {
  // These saves get ids 1 to 5, so newest first the names read Acme, "", Acme, Bakery, Acme.
  for (const char* name : {"Acme", "Bakery", "Acme", "", "Acme"}) {
    Ok("save_quote", {{"quote", {{"customer_name", name}, {"status", "sent"}}}});
  }
  const Json page = Ok("list_quotes_page", {{"limit", 10}});
  // Texts are kept in order of first use: Acme is 0 ('A'), "" is 1 ('B') and Bakery is 2 ('C').
  // The five rows therefore read "ABACA".
  EXPECT_EQ(page["customer_name"],
            Json::parse(R"({"texts":["Acme","","Bakery"],"width":1,"refs":"ABACA"})"));
  // A single shared text gives every row reference 0.
  EXPECT_EQ(page["status"], Json::parse(R"({"texts":["sent"],"width":1,"refs":"AAAAA"})"));
  EXPECT_EQ(page["id"], Json::parse("[5,4,3,2,1]"));
}

// References take as many digits as the largest needs, every row the same.
TEST_F(QuoteTest, ListPageReferenceWidthFollowsTheNumberOfTexts) {
  // One digit holds 64 values (0 to 63), so 65 texts need two digits. Two digits hold 4096 values
  // (0 to 4095), so 4097 texts need three.
  for (const auto& [texts, width] : {std::pair{64, 1}, {65, 2}, {4096, 2}, {4097, 3}}) {
    // This clears the previous round's rows so that each round counts only its own texts.
    Sql("DELETE FROM quotes");
    // Each name twice in a row: half the texts distinct, so never plain.
    Sql("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < " +
        std::to_string(2 * texts - 1) +
        ") INSERT INTO quotes (customer_name) SELECT 'C' || (i / 2) FROM k");
    // The limit equals the row count, so every row lands in one page.
    const Json page = Ok("list_quotes_page", {{"limit", 2 * texts}});
    ASSERT_TRUE(page["customer_name"].is_object()) << texts;
    EXPECT_EQ(page["customer_name"]["texts"].size(), static_cast<size_t>(texts));
    EXPECT_EQ(page["customer_name"]["width"], width) << texts;
    // Decoding at the reported width must give back exactly the records of list_quotes.
    EXPECT_EQ(PageRecords(page), Ok("list_quotes")) << texts;
  }
}

// A column whose texts nearly all differ goes as a plain array, the rows
// read by reference before that was clear included; others stay by reference.
TEST_F(QuoteTest, ListPageSendsDistinctTextsPlain) {
  // Of the 3000 rows, quote_number is distinct in every row and customer_name takes only 7 values
  // (i % 7). status is always 'sent'. quote_date is distinct for ids up to 1500 and NULL above.
  Sql("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000) "
      "INSERT INTO quotes (quote_number, customer_name, quote_date, status) "
      "SELECT 'QT-' || i, 'Customer ' || (i % 7), CASE WHEN i <= 1500 THEN 'd' || i END, 'sent' "
      "FROM k");
  const Json all = Ok("list_quotes");
  const Json page = Ok("list_quotes_page", {{"limit", 3000}});
  // quote_number is all distinct, so it goes plain. It is newest first, so id 3000 is at index 0.
  ASSERT_TRUE(page["quote_number"].is_array());
  EXPECT_EQ(page["quote_number"][0], "QT-3000");
  EXPECT_EQ(page["quote_number"][2999], "QT-1");
  EXPECT_EQ(page["customer_name"]["texts"].size(), 7u);
  EXPECT_EQ(page["status"]["texts"], Json::parse(R"(["sent"])"));
  // Distinct only in the older half (read last): not enough to go plain.
  EXPECT_TRUE(page["quote_date"].is_object());
  // Decoding must handle plain and referenced columns side by side in one page.
  EXPECT_EQ(PageRecords(page), all);
  // Pages of the same rows, however cut, still make up the list.
  Json walked = Json::array();
  // A limit of 1100 cuts the 3000 rows into pages of 1100, 1100 and 800, and then an empty page
  // ends the loop.
  for (Json p = PageRecords(Ok("list_quotes_page", {{"limit", 1100}})); !p.empty();
       p = PageRecords(Ok("list_quotes_page", {{"before_id", p.back()["id"]}, {"limit", 1100}}))) {
    for (const Json& r : p) walked.push_back(r);
  }
  EXPECT_EQ(walked, all);
}

// get_list_record returns the same object that list_quotes holds for that id. all[0] is the newer
// FullQuote row and all[1] is the first save.
TEST_F(QuoteTest, ListRecordOfOneQuote) {
  Ok("save_quote", {{"quote", {{"quote_number", "QT-1"}, {"customer_name", "Acme"}}}});
  const int64_t id = Ok("save_quote", {{"quote", FullQuote()}}).get<int64_t>();
  const Json all = Ok("list_quotes");
  EXPECT_EQ(Ok("get_list_record", {{"id", id}}), all[0]);
  EXPECT_EQ(Ok("get_list_record", {{"id", id - 1}}), all[1]);
  // Once its list columns are NULL, the single record reads the same defaults as the full list.
  Sql("UPDATE quotes SET status=NULL, currency=NULL, total=NULL, customer_name=NULL");
  EXPECT_EQ(Ok("get_list_record", {{"id", id}}), Ok("list_quotes")[0]);
  EXPECT_EQ(Ok("get_list_record", {{"id", id}})["status"], "draft");
  Ok("delete_quote", {{"id", id}});
  // A deleted id or an id that never existed yields null rather than an error, unlike get_quote.
  EXPECT_TRUE(Ok("get_list_record", {{"id", id}}).is_null());
  EXPECT_TRUE(Ok("get_list_record", {{"id", 0}}).is_null());
}

// Each failure text must start with a fixed head naming the key and the command, and must contain
// the reason. The accepted range for limit is 1 to 100000.
TEST_F(QuoteTest, ListPageAndRecordArgumentsAreChecked) {
  struct Case {
    const char* command;
    Json args;
    const char* key;
    const char* reason_part;
  } cases[] = {
      {"list_quotes_page", Json::object(), "limit", "missing required key limit"},
      {"list_quotes_page", {{"limit", 0}}, "limit", "from 1 to 100000, found 0"},
      {"list_quotes_page", {{"limit", -1}}, "limit", "from 1 to 100000, found -1"},
      {"list_quotes_page", {{"limit", 100001}}, "limit", "from 1 to 100000, found 100001"},
      {"list_quotes_page", {{"limit", 2.5}}, "limit", "not an integer"},
      {"list_quotes_page", {{"limit", "10"}}, "limit", "found a string"},
      {"list_quotes_page", {{"limit", nullptr}}, "limit", "found null"},
      {"list_quotes_page", {{"limit", 10}, {"before_id", nullptr}}, "before_id", "found null"},
      {"list_quotes_page", {{"limit", 10}, {"before_id", 1.5}}, "before_id", "not an integer"},
      {"list_quotes_page", {{"limit", 10}, {"before_id", "9"}}, "before_id", "found a string"},
      // The first argument's problem is the one named.
      {"list_quotes_page", {{"limit", 0}, {"before_id", "9"}}, "before_id", "found a string"},
      {"get_list_record", Json::object(), "id", "missing required key id"},
      {"get_list_record", {{"id", 3.0}}, "id", "not an integer"},
  };
  for (const Case& c : cases) {
    const std::string text = Err(c.command, c.args);
    const std::string head =
        "invalid args `" + std::string(c.key) + "` for command `" + c.command + "`: ";
    // rfind(head, 0) == 0 checks that the text starts with head.
    EXPECT_EQ(text.rfind(head, 0), 0u) << c.args.dump() << " -> " << text;
    EXPECT_NE(text.find(c.reason_part), std::string::npos) << c.args.dump() << " -> " << text;
  }
  // The top of the range is accepted.
  EXPECT_EQ(Ok("list_quotes_page", {{"limit", 100000}})["id"], Json::array());
}

// A row that cannot be read fails the page that holds it, as it fails the
// whole list; pages without it still load.
TEST_F(QuoteTest, UnreadableRowFailsItsPage) {
  // Four saves give ids 1 to 4, and row 3's status is then made a blob.
  for (int i = 1; i <= 4; ++i) Ok("save_quote", {{"quote", {{"quote_number", "Q"}}}});
  Sql("UPDATE quotes SET status=x'01' WHERE id=3");
  // Index 6 is status in the list record's column order: id 0, quote_number 1, customer_name 2,
  // quote_date 3, valid_until 4, total 5, status 6.
  const std::string expected = "Invalid column type Blob at index: 6, name: status";
  EXPECT_EQ(Err("list_quotes"), expected);
  // A page of 2 from the top reaches ids 4 and 3, so it fails. A page of 1 reads only id 4 and
  // succeeds.
  EXPECT_EQ(Err("list_quotes_page", {{"limit", 2}}), expected);
  EXPECT_EQ(Ok("list_quotes_page", {{"limit", 1}})["id"], Json::array({4}));
  // Starting below id 3 skips the blob row entirely.
  EXPECT_EQ(Ok("list_quotes_page", {{"before_id", 3}, {"limit", 5}})["id"], Json::array({2, 1}));
  EXPECT_EQ(Err("get_list_record", {{"id", 3}}), expected);
}

// An absent status is stored as an empty string. Only a stored NULL reads back as "draft".
TEST_F(QuoteTest, AbsentStatusIsStoredEmptyNotDraft) {
  Ok("save_quote", {{"quote", Json::object()}});
  EXPECT_EQ(Ok("list_quotes")[0]["status"], "");
}

// get_quote fails with the no-rows text for an id never used and for one deleted. delete_quote of
// a missing id succeeds and answers null.
TEST_F(QuoteTest, GetOfMissingIdFails) {
  EXPECT_EQ(Err("get_quote", {{"id", 42}}), kNoRowsText);
  const int64_t id = Ok("save_quote", {{"quote", Json::object()}}).get<int64_t>();
  Ok("delete_quote", {{"id", id}});
  EXPECT_EQ(Err("get_quote", {{"id", id}}), kNoRowsText);
  EXPECT_TRUE(Ok("delete_quote", {{"id", 987654}}).is_null());
}

// An id of 0, no id and a negative id each insert a new row with its own id. A positive id updates
// that row in place.
TEST_F(QuoteTest, InsertOrUpdateByIdSign) {
  const int64_t a = Ok("save_quote", {{"quote", {{"id", 0}}}}).get<int64_t>();
  const int64_t b = Ok("save_quote", {{"quote", Json::object()}}).get<int64_t>();
  const int64_t c = Ok("save_quote", {{"quote", {{"id", -5}}}}).get<int64_t>();
  EXPECT_EQ(std::set<int64_t>({a, b, c}).size(), 3u);
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "3");

  Json update = FullQuote();
  update["id"] = b;
  EXPECT_EQ(Ok("save_quote", {{"quote", update}}), b);
  EXPECT_EQ(Ok("get_quote", {{"id", b}})["quote_number"], "QT-0007");
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "3");

  // A positive id without a row: nothing changes, the id comes back, and the
  // customer is filed all the same.
  update["id"] = 777;
  update["customer_name"] = "Ghost Co";
  EXPECT_EQ(Ok("save_quote", {{"quote", update}}), 777);
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "3");
  // The customer is filed from the quote's fields even though no quote row changed.
  EXPECT_EQ(One("SELECT count(*) FROM customers WHERE name='Ghost Co'"), "1");
}

// Text that is blank after trimming Unicode White_Space stores "USD". Examples are tab, no-break
// space, ideographic space and line separator. Any other text is stored exactly as sent,
// untrimmed.
TEST_F(QuoteTest, BlankCurrencyStoresUsd) {
  struct Case {
    Json currency;  // null: key absent
    const char* stored;
  } cases[] = {
      {nullptr, "USD"},   {"", "USD"},          {"   ", "USD"}, {"\t\u00A0\u3000\u2028", "USD"},
      {" EUR ", " EUR "}, {"\u200B", "\u200B"},  // zero-width space is not White_Space
  };
  for (const Case& c : cases) {
    Json q = Json::object();
    if (!c.currency.is_null()) q["currency"] = c.currency;
    const int64_t id = Ok("save_quote", {{"quote", q}}).get<int64_t>();
    EXPECT_EQ(One("SELECT currency FROM quotes WHERE id=" + std::to_string(id)), c.stored);
  }
}

// A customer is matched on the trimmed name, ignoring ASCII case. A later matching save files
// nothing new and leaves the first email in place.
TEST_F(QuoteTest, CustomerAutoSave) {
  struct Step {
    const char* name;
    const char* email;
    int customers_after;
  } steps[] = {
      {"  Acme Ltd  ", "first@acme.example", 1},  // filed trimmed
      {"acme ltd", "second@acme.example", 1},     // ASCII case folded: none
      {"ACME LTD", "", 1},
      {" \t\u00A0", "", 1},  // blank: none
      {"", "", 1},
      {"école", "", 2},
      {"ÉCOLE", "", 3},  // non-ASCII letters are not folded
  };
  for (const Step& s : steps) {
    Ok("save_quote",
       {{"quote",
         {{"customer_name", s.name}, {"customer_email", s.email}, {"customer_phone", " 555 "}}}});
    EXPECT_EQ(One("SELECT count(*) FROM customers"), std::to_string(s.customers_after)) << s.name;
  }
  // The name is filed trimmed, but the phone keeps its spaces as sent.
  auto acme = Rows("SELECT name,email,phone,address,notes FROM customers WHERE name LIKE 'acme%'");
  ASSERT_EQ(acme.size(), 1u);
  EXPECT_EQ(acme[0],
            (std::vector<std::string>{"Acme Ltd", "first@acme.example", " 555 ", "", "NULL"}));
  // The quote keeps the name as sent.
  EXPECT_EQ(One("SELECT customer_name FROM quotes WHERE id=1"), "  Acme Ltd  ");
}

// Dropping customers makes the auto-save fail. The quote itself is still saved and the command
// reports success.
TEST_F(QuoteTest, CustomerAutoSaveFailureDoesNotFailTheSave) {
  Sql("DROP TABLE customers");
  EXPECT_TRUE(Call("save_quote", {{"quote", {{"customer_name", "Acme"}}}}).ok);
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "1");
}

// The failure text is SQLite's own message, passed through unchanged.
TEST_F(QuoteTest, FailedStatementReportsSqliteText) {
  Sql("DROP TABLE quotes");
  EXPECT_EQ(Err("save_quote", {{"quote", Json::object()}}), "no such table: quotes");
  EXPECT_EQ(Err("list_quotes"), "no such table: quotes");
}

// The copy number is built from the ASCII digits of the last number, joined, plus 1, and padded to
// at least four digits after the prefix. For example, "Q2-17" gives 217 + 1 = "0218" and "A7-B3"
// gives 73 + 1 = "0074". No digits gives "0001". 9223372036854775807 still gives its successor,
// but digit strings above it restart at "0001".
TEST(CopyNumberTest, Examples) {
  struct Case {
    const char* prefix;
    const char* last;
    const char* copy;
  } cases[] = {
      {"QT-", "QT-0041", "QT-0042"},
      {"QT-", "QT-9999", "QT-10000"},
      {"QT-", "", "QT-0001"},
      {"QT-", "A-B", "QT-0001"},
      {"QT-", "Q2-17", "QT-0218"},
      {"QT-", "A7-B3", "QT-0074"},
      {"", "0041", "0042"},
      {"INV/", "x\u0663y5", "INV/0006"},  // Arabic-Indic digit does not count
      {"QT-", "QT-9223372036854775806", "QT-9223372036854775807"},
      {"QT-", "QT-9223372036854775807", "QT-9223372036854775808"},
      {"QT-", "QT-9223372036854775808", "QT-0001"},
      {"QT-", "99999999999999999999999", "QT-0001"},
      {"QT-", "000000000000000000000000041", "QT-0042"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commands::CopyNumber(c.prefix, c.last), c.copy) << c.prefix << " " << c.last;
  }
}

// The copy keeps every field except four: the next number, today's date, an empty valid_until and
// status draft.
TEST_F(QuoteTest, DuplicateCopiesWithNewNumberTodayAndDraft) {
  Json src = FullQuote();
  src["quote_number"] = "QT-0041";
  const int64_t id = Ok("save_quote", {{"quote", src}}).get<int64_t>();
  const int64_t copy_id = Ok("duplicate_quote", {{"id", id}}).get<int64_t>();
  EXPECT_GT(copy_id, id);
  const Json copy = Ok("get_quote", {{"id", copy_id}});
  // Today is taken as SQLite's local date.
  const std::string today = One("SELECT date('now','localtime')");
  Json expected = src;
  expected["quote_number"] = "QT-0042";
  expected["quote_date"] = today;
  expected["valid_until"] = "";
  expected["status"] = "draft";
  Json copy_fields = copy;
  copy_fields.erase("id");
  EXPECT_EQ(copy_fields, expected);
  // Second copy (of the original) follows the first copy's number.
  const int64_t third = Ok("duplicate_quote", {{"id", id}}).get<int64_t>();
  EXPECT_EQ(Ok("get_quote", {{"id", third}})["quote_number"], "QT-0043");
  // No customer auto-save from a duplicate.
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "1");
}

// The numbers come from the newest quote, so QT-0005 (id 2) and not the larger QT-0100: 5 + 1
// gives 0006. The prefix comes from the business row.
TEST_F(QuoteTest, DuplicateUsesNewestNumberAndBusinessPrefix) {
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0100"}}}});
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0005"}}}});
  Ok("save_business", {{"business", {{"quote_prefix", "INV-"}}}});
  EXPECT_EQ(Ok("get_quote", {{"id", Ok("duplicate_quote", {{"id", 1}})}})["quote_number"],
            "INV-0006");
  // NULL prefix, then no business row: "QT-".
  Sql("UPDATE business SET quote_prefix=NULL");
  // Each copy becomes the newest quote, so the next one continues from 0006 to 0007, now under the
  // "QT-" fallback.
  EXPECT_EQ(Ok("get_quote", {{"id", Ok("duplicate_quote", {{"id", 1}})}})["quote_number"],
            "QT-0007");
  Sql("DELETE FROM business");
  EXPECT_EQ(Ok("get_quote", {{"id", Ok("duplicate_quote", {{"id", 1}})}})["quote_number"],
            "QT-0008");
  // Empty stored prefix is used as it is.
  Sql("INSERT INTO business (id, quote_prefix) VALUES (1, '')");
  // 0008 + 1 under an empty prefix gives the bare digits "0009".
  EXPECT_EQ(Ok("get_quote", {{"id", Ok("duplicate_quote", {{"id", 1}})}})["quote_number"], "0009");
}

// Row 5's quote_number is NULL, so there are no digits and the copy gets QT-0001.
TEST_F(QuoteTest, DuplicateOfNullsCopiesReadDefaults) {
  Sql("INSERT INTO quotes (id, currency, discount_type, status) VALUES (5, NULL, NULL, 'sent')");
  const Json copy = Ok("get_quote", {{"id", Ok("duplicate_quote", {{"id", 5}})}});
  EXPECT_EQ(copy["currency"], "USD");
  EXPECT_EQ(copy["discount_type"], "percent");
  EXPECT_EQ(copy["quote_number"], "QT-0001");
  // The copy, id 6, stores items as text and subtotal as real rather than copying the NULLs.
  EXPECT_EQ(One("SELECT typeof(items) || typeof(subtotal) FROM quotes WHERE id=6"), "textreal");
}

// A missing source id fails with the no-rows text and inserts no row.
TEST_F(QuoteTest, DuplicateOfMissingIdAddsNothing) {
  Ok("save_quote", {{"quote", Json::object()}});
  EXPECT_EQ(Err("duplicate_quote", {{"id", 99}}), kNoRowsText);
  EXPECT_EQ(One("SELECT count(*) FROM quotes"), "1");
}

}  // namespace
}  // namespace quotes::testing
