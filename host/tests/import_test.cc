// import_customers and import_catalog on real files and a real database: the
// CSV reader's forms, the refused files, the preview and its confirmation.
#include <string>
#include <vector>

#include "core/csv_reader.h"
#include "core/errors.h"
#include "core/import_file.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

using Records = std::vector<std::pair<int64_t, std::vector<std::string>>>;

// Every record of `data` with the line it starts on.
Records ReadAll(std::string_view data, char* separator = nullptr) {
  csv::Reader reader(data);
  // The separator is read before the first Next, so the reader settles it when it is built, from
  // the header line; the semicolon case expects ';' because its header holds two semicolons and
  // one comma.
  if (separator) *separator = reader.separator();
  Records out;
  std::vector<std::string> fields;
  int64_t line = 0;
  while (reader.Next(&fields, &line)) out.emplace_back(line, fields);
  return out;
}

TEST(CsvReaderTest, ReadsTheFormsSpreadsheetsWrite) {
  struct Case {
    const char* what;
    std::string data;
    char separator;
    Records records;
  };
  // Worked separator choices: "a;b,c" has one of each, and a tie gives ','; "\"a;b;c\",d" has
  // three semicolons, but they are inside quotes, so only its one comma counts.
  const std::vector<Case> cases = {
      {"CR LF, a final line break", "a,b\r\n1,2\r\n", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"LF, no final line break", "a,b\n1,2", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"lone CR (old Mac)", "a,b\r1,2\r", ',', {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFname\nx", ',', {{1, {"name"}}, {2, {"x"}}}},
      {"semicolons outnumber commas in the header",
       "name;price;eur,x\n\"a;b\";1,5;y\n",
       ';',
       {{1, {"name", "price", "eur,x"}}, {2, {"a;b", "1,5", "y"}}}},
      {"a tie is a comma", "a;b,c\n", ',', {{1, {"a;b", "c"}}}},
      {"separators inside a quoted header do not count",
       "\"a;b;c\",d\n",
       ',',
       {{1, {"a;b;c", "d"}}}},
      {"quoted fields: doubled quotes, separators, line breaks",
       "n,notes\r\n\"He said \"\"hi\"\"\",\"one, two\r\nthree\nfour\"\r\nx,y\r\n",
       ',',
       {{1, {"n", "notes"}}, {2, {"He said \"hi\"", "one, two\r\nthree\nfour"}}, {5, {"x", "y"}}}},
      {"empty fields and a trailing separator",
       "a,,\n,\n",
       ',',
       {{1, {"a", "", ""}}, {2, {"", ""}}}},
      {"empty lines are passed over but counted",
       "a\n\n\r\n\nb\n\n",
       ',',
       {{1, {"a"}}, {5, {"b"}}}},
      {"a quote inside an unquoted field and text after a closing quote stay text",
       "5\" pipe,\"ab\"c\n",
       ',',
       {{1, {"5\" pipe", "abc"}}}},
      {"text beyond ASCII",
       "name\nÉmile Durand — 東京\n",
       ',',
       {{1, {"name"}}, {2, {"Émile Durand — 東京"}}}},
  };
  // Each case builds a fresh reader, and `c.what` labels any failure, so one broken form does not
  // hide the others.
  for (const Case& c : cases) {
    char separator = 0;
    EXPECT_EQ(ReadAll(c.data, &separator), c.records) << c.what;
    EXPECT_EQ(separator, c.separator) << c.what;
  }
}

TEST(CsvReaderTest, RefusesWhatIsNotCsvText) {
  struct Case {
    std::string data;
    std::string message;  // a part of the error text
  };
  const std::vector<Case> cases = {
      {"", "The file is empty."},
      {"\xEF\xBB\xBF", "The file is empty."},
      {"\r\n\n  \n", "The file is empty."},
      {std::string("PK\x03\x04\x14\0\x06\0", 8), "it holds NUL bytes"},
      {std::string("\xFF\xFEn\0a\0", 6), "UTF-16 text"},
      {"name\nok\nM\xFCller\n", "line 3 holds bytes that are not UTF-8"},
      {"name\n\xC3", "line 2 holds bytes"},  // a sequence cut short at the end
      {"name\nx\n\"open\nstill open\n", "The quoted field that starts on line 3 is never closed"},
  };
  for (const Case& c : cases) {
    // Only CommandError is caught: any other exception leaves the test as an error. A file that
    // reads without throwing is reported through ADD_FAILURE, and the loop goes on to the next
    // case.
    try {
      ReadAll(c.data);
      ADD_FAILURE() << "accepted: " << c.data;
    } catch (const CommandError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << e.what() << " (expected " << c.message << ")";
    }
  }
}

class ImportTest : public DbTest {
 protected:
  // Writes `data` as the file the open dialog gives next.
  std::string Choose(const std::string& data, const std::string& name = "list.csv") {
    // The path is returned so a test can rewrite the same file after its preview, as
    // TheConfirmationTakesThePreviewedFileAsItWas does.
    const std::filesystem::path p = dir_.path() / name;
    WriteFile(p, data);
    desktop_.next_open_path = U8(p);
    return U8(p);
  }
  // Each customer becomes one line with a '|' after each of its five columns, so a row holding
  // only "Beta" reads "Beta|||||" and the whole table compares as one string.
  std::string Customers() {
    std::string all;
    for (const auto& row :
         Rows("SELECT name,email,phone,address,notes FROM customers ORDER BY id")) {
      for (const std::string& v : row) all += v + "|";
      all += "\n";
    }
    return all;
  }
  std::string Catalog() {
    std::string all;
    // typeof(price) makes the stored type visible, so the expected "real" shows an empty price was
    // stored as the number 0.0 and not as text.
    for (const auto& row : Rows("SELECT name,typeof(price),price FROM catalog ORDER BY id")) {
      all += row[0] + "|" + row[1] + "|" + row[2] + "\n";
    }
    return all;
  }
  // Builds the array the command returns for skipped lines, in the order given, each entry an
  // object with `line` and `reason`.
  static Json Skipped(const std::vector<std::pair<int, std::string>>& lines) {
    Json out = Json::array();
    for (const auto& [line, reason] : lines) out.push_back({{"line", line}, {"reason", reason}});
    return out;
  }
};

// Each file is previewed, then applied with the preview's token.
TEST_F(ImportTest, CustomersFromATableOfFiles) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::pair<int, std::string>> skipped;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"header in any case, other columns ignored, missing columns empty",
       "Phone,NAME,Id,eMail\r\n+1 555,Harbor Bakery,7,orders@harbor.example\r\n",
       {},
       "Harbor Bakery|orders@harbor.example|+1 555|||\n"},
      {"semicolons and a byte-order mark",
       "\xEF\xBB\xBF"
       "name;email;address;notes\n\"Quay, Ltd\";q@x.example;\"1 Quay St\nPortside\";"
       "\"said \"\"hi\"\"\"\n",
       {},
       "Quay, Ltd|q@x.example||1 Quay St\nPortside|said \"hi\"|\n"},
      {"the name is trimmed, the rest kept as written",
       "name,email\n  Émile Durand\u00A0, e@x.example \n",
       {},
       "Émile Durand| e@x.example ||||\n"},
      {"blank names, duplicates in the file (any case, spaces), short rows",
       "name,email\nAcme,a@x\n   ,b@x\n,c@x\n ACME ,d@x\nBeta\nacme,e@x\n",
       {{3, "blank name"},
        {4, "blank name"},
        {5, "same name as line 2"},
        {7, "same name as line 2"}},
       "Acme|a@x||||\nBeta|||||\n"},
      {"line numbers count the lines of quoted fields",
       "name,notes\nA,\"1\n2\n3\"\n,x\n",
       {{5, "blank name"}},
       "A||||1\n2\n3|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table is cleared for each case so `stored` reflects only this file, and the preview
    // check below can expect an empty table.
    Sql("DELETE FROM customers");
    Choose(c.data);
    // Called with no arguments, the command reads the chosen file and returns a preview with a
    // token; the table stays unchanged until `apply` comes with that token.
    const Json preview = Ok("import_customers");
    ASSERT_TRUE(preview.is_object()) << preview;
    EXPECT_EQ(preview["file"], "list.csv");
    EXPECT_EQ(preview["skip"], c.skipped.size());
    EXPECT_EQ(preview["skipped"], Skipped(c.skipped));
    EXPECT_EQ(Customers(), "") << "a preview writes nothing";
    const Json applied = Ok("import_customers", {{"apply", true}, {"token", preview["token"]}});
    EXPECT_EQ(applied["added"], preview["add"]);
    EXPECT_EQ(applied["skipped"], preview["skipped"]);
    EXPECT_EQ(Customers(), c.stored);
  }
  // front() is the title of the first dialog opened; every call in this test is a customer import,
  // so the title, filter name and extensions are checked once.
  EXPECT_EQ(desktop_.open_titles.front(), "Import customers");
  EXPECT_EQ(desktop_.last_filter.name, "CSV");
  EXPECT_EQ(desktop_.last_filter.extensions, std::vector<std::string>{"csv"});
}

TEST_F(ImportTest, NamesAlreadySavedAreComparedAsTheAutomaticFilingDoes) {
  Ok("save_customer", {{"customer", {{"name", "Harbor Bakery"}, {"email", "old@x"}}}});
  Ok("save_quote", {{"quote", {{"customer_name", "  Northgate Joinery "}}}});
  // " northgate joinery" matches the customer that save_quote filed from "  Northgate Joinery ". É
  // and é do not fold into each other, so both Émile rows are added and `add` is 2.
  Choose("name,email\nHARBOR bakery,new@x\n northgate joinery,n@x\nÉmile,e@x\némile,f@x\n");
  const Json preview = Ok("import_customers");
  // ASCII letters fold, others do not (SQLite's lower()), as for the filing.
  EXPECT_EQ(preview["add"], 2);
  EXPECT_EQ(preview["skipped"], Skipped({{2, "name already saved"}, {3, "name already saved"}}));
  Ok("import_customers", {{"apply", true}, {"token", preview["token"]}});
  EXPECT_EQ(Customers(),
            "Harbor Bakery|old@x||||\nNorthgate Joinery||||NULL|\nÉmile|e@x||||\némile|f@x||||\n")
      << "a saved customer is never changed by an import";

  // A quote for an imported name files no second customer.
  Ok("save_quote", {{"quote", {{"customer_name", "émile"}}}});
  // The count stays 4 because "émile" matches the imported row exactly.
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "4");
}

TEST_F(ImportTest, CatalogPricesMustBePlainNumbers) {
  Ok("save_catalog_item", {{"item", {{"name", "Glue"}, {"price", 2}}}});
  // The columns are found by header name in any case, so "Name" and "PRICE" are used and "Item" is
  // ignored. The spaces of " 3 " are trimmed, an empty price becomes 0, ".5" is accepted, and the
  // other forms are refused.
  Choose(
      "Item,Name,PRICE\n"
      "x,Oak plank,12.50\n"
      "x,Hinge,\" 3 \"\n"
      "x,Labour,\n"
      "x,Dowel,.5\n"
      "x,Screws,\"12,50\"\n"
      "x,Nails,€5\n"
      "x,Paint,-1\n"
      "x,Wax,1e3\n"
      "x,Oil,1 000\n"
      "x,Rope,1.2.3\n"
      "x,Tape,abc\n"
      "x,glue,4\n"
      "x,OAK PLANK,1\n"
      "x,,1\n");
  const Json preview = Ok("import_catalog");
  EXPECT_EQ(preview["add"], 4);
  EXPECT_EQ(preview["skipped"], Skipped({{6, "price \"12,50\" is not a plain number"},
                                         {7, "price \"€5\" is not a plain number"},
                                         {8, "price \"-1\" is not a plain number"},
                                         {9, "price \"1e3\" is not a plain number"},
                                         {10, "price \"1 000\" is not a plain number"},
                                         {11, "price \"1.2.3\" is not a plain number"},
                                         {12, "price \"abc\" is not a plain number"},
                                         {13, "name already saved"},
                                         {14, "same name as line 2"},
                                         {15, "blank name"}}));
  const Json applied = Ok("import_catalog", {{"apply", true}, {"token", preview["token"]}});
  EXPECT_EQ(applied["added"], 4);
  EXPECT_EQ(
      Catalog(),
      "Glue|real|2.0\nOak plank|real|12.5\nHinge|real|3.0\nLabour|real|0.0\nDowel|real|0.5\n");
  EXPECT_EQ(desktop_.open_titles.back(), "Import catalog");
}

TEST_F(ImportTest, BadFilesAreRefusedAndWriteNothing) {
  struct Case {
    const char* what;
    std::string data;
    std::string message;  // a part of the error text
  };
  std::string many_rows = "name\n";
  // The loop runs from 0 through 100000, writing 100,001 data rows, one more than the limit the
  // message names.
  for (int i = 0; i <= 100000; ++i) {
    // Piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "n" + string.
    many_rows += 'n';
    many_rows += std::to_string(i);
    many_rows += '\n';
  }
  const std::vector<Case> cases = {
      {"empty", "", "The file is empty."},
      {"a spreadsheet's own file", std::string("PK\x03\x04\0\0\0\0name\n", 13), "NUL bytes"},
      {"Latin-1", "name\nM\xFCller\n", "The file is not UTF-8 text (line 2"},
      {"unterminated quote", "name,notes\nA,\"never closed\nB,x\n",
       "The quoted field that starts on line 2 is never closed"},
      {"no name column", "Customer,Email\nA,a@x\n", "names no \"name\" column"},
      {"no header at all", "Harbor Bakery,orders@harbor.example\n", "names no \"name\" column"},
      {"too many rows", many_rows, "more than 100,000 rows"},
      {"50 MB of one line", std::string(50 * 1024 * 1024, 'a'), "too large to import"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(c.data);
    const std::string error = Err("import_customers");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The file is chosen again because `apply` without a token also goes through the dialog and
    // reads the file. It must fail with the same text and still write nothing.
    Choose(c.data);
    EXPECT_EQ(Err("import_customers", {{"apply", true}}), error);
    EXPECT_EQ(One("SELECT count(*) FROM customers"), "0");
  }
  std::filesystem::remove(dir_.path() / "list.csv");

  // The dialog returns the test's own directory, so the command is handed a folder and not a file.
  desktop_.next_open_path = U8(dir_.path());
  EXPECT_NE(Err("import_catalog").find("it is a folder"), std::string::npos);
  desktop_.next_open_path = U8(dir_.path() / "gone.csv");
  EXPECT_NE(Err("import_catalog").find("Cannot read"), std::string::npos);
  EXPECT_EQ(One("SELECT count(*) FROM catalog"), "0");
}

TEST_F(ImportTest, TheConfirmationTakesThePreviewedFileAsItWas) {
  // A cancelled dialog gives null and writes nothing.
  EXPECT_TRUE(Ok("import_catalog").is_null());
  EXPECT_TRUE(Ok("import_customers", {{"apply", true}}).is_null());

  const std::string path = Choose("name\nA\nB\n");
  const Json preview = Ok("import_customers");
  const Json token = preview["token"];

  // Another command's token, or a forged one, is not this preview's.
  const std::string stale = "This preview is no longer current: choose the file again.";
  // A token from import_customers is refused by import_catalog with the same stale text as the
  // forged "1-0".
  EXPECT_EQ(Err("import_catalog", {{"apply", true}, {"token", token}}), stale);
  EXPECT_EQ(Err("import_customers", {{"apply", true}, {"token", "1-0"}}), stale);

  // Names saved since the preview are skipped when it is applied.
  Ok("save_customer", {{"customer", {{"name", "b"}}}});
  const Json applied = Ok("import_customers", {{"apply", true}, {"token", token}});
  EXPECT_EQ(applied["added"], 1);
  EXPECT_EQ(applied["skipped"], Skipped({{3, "name already saved"}}));
  // A preview is applied once.
  EXPECT_EQ(Err("import_customers", {{"apply", true}, {"token", token}}), stale);
  EXPECT_EQ(One("SELECT group_concat(name) FROM customers"), "b,A");

  // A file changed after its preview is not imported.
  desktop_.next_open_path = path;
  const Json second = Ok("import_customers");
  // The file is rewritten between preview and apply, so the apply is refused, and the count stays
  // at the two rows already saved.
  WriteFile(path, "name\nC\nD\nE\n");
  EXPECT_NE(Err("import_customers", {{"apply", true}, {"token", second["token"]}})
                .find("The file changed after the preview"),
            std::string::npos);
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "2");

  // A new preview replaces the last one, even one that fails.
  const Json third = Ok("import_customers");
  // An empty file makes this preview fail, yet it still makes third's token stale.
  Choose("");
  Err("import_customers");
  EXPECT_EQ(Err("import_customers", {{"apply", true}, {"token", third["token"]}}), stale);

  // The arguments are typed.
  EXPECT_NE(Err("import_customers", {{"apply", "yes"}}).find("invalid args `apply`"),
            std::string::npos);
  EXPECT_NE(Err("import_customers", {{"apply", true}, {"token", 3}}).find("invalid args `token`"),
            std::string::npos);
}

TEST_F(ImportTest, AFailureHalfwayWritesNoRowOfTheFile) {
  // The trigger refuses the third row. The count of 0 shows that Ann and Bob, inserted before Zed,
  // were rolled back with it, so the rows are written in one transaction.
  Sql("CREATE TRIGGER no_zed BEFORE INSERT ON customers WHEN NEW.name = 'Zed' "
      "BEGIN SELECT RAISE(ABORT, 'Zed refused'); END");
  Choose("name\nAnn\nBob\nZed\nUma\n");
  const Json preview = Ok("import_customers");
  EXPECT_EQ(preview["add"], 4);
  EXPECT_EQ(Err("import_customers", {{"apply", true}, {"token", preview["token"]}}), "Zed refused");
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "0");
  // The connection is usable, outside any transaction, and the preview stays.
  Ok("save_customer", {{"customer", {{"name", "After"}}}});
  Sql("DROP TRIGGER no_zed");
  // The failed apply did not use up the token: once the trigger is gone, the same preview adds all
  // four rows, and the count is 5 with "After".
  EXPECT_EQ(Ok("import_customers", {{"apply", true}, {"token", preview["token"]}})["added"], 4);
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "5");
}

TEST(ImportFileTest, FingerprintFollowsTheContent) {
  EXPECT_EQ(Fingerprint("name\nA\n"), Fingerprint("name\nA\n"));
  EXPECT_NE(Fingerprint("name\nA\n"), Fingerprint("name\nB\n"));
  // An empty input and a single NUL byte give different fingerprints, so the fingerprint depends
  // on the length of the data as well as on its bytes.
  EXPECT_NE(Fingerprint(""), Fingerprint(std::string(1, '\0')));
}

}  // namespace
}  // namespace quotes::testing
