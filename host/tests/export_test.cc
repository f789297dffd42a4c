// CSV export (format, dialog, safe replacement of the file) and open_url.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <regex>

#include "core/csv.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "core/url_policy.h"
#include "test_util.h"

namespace quotes::testing {
namespace {

// The exact first line of every export: thirteen column names ended by CRLF, 99 bytes long, as the
// empty-export test checks.
constexpr const char* kHeader =
    "Quote #,Date,Valid Until,Status,Customer,Email,Phone,Currency,Subtotal,Discount,Tax %,Total,"
    "Notes\r\n";

// FormatNumber must write the shortest text that parses back to the same double, always in plain
// positional form with no exponent. So 1e21 comes out as 22 digits and 1e-7 as 0.0000001. The
// literal 9007199254740993.0 already rounds to 2^53 when compiled, hence 9007199254740992.
TEST(CsvNumberTest, ShortestRoundTripWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1500, "1500"},
      {12.5, "12.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {-2.5, "-2.5"},
      {0, "0"},
      {7.5, "7.5"},
      {1612.5, "1612.5"},
      {123456.789, "123456.789"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {9007199254740993.0, "9007199254740992"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csv::FormatNumber(c.value), c.text) << c.value;
    // The round trip through stod is checked only for finite values; the infinities are covered by
    // their text alone.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::stod(csv::FormatNumber(c.value)), c.value);
    }
  }
  // The smallest subnormal, written without an exponent, is "0." then 323 zeros and a final 5, for
  // 5 at the 324th decimal place.
  EXPECT_EQ(csv::FormatNumber(5e-324), "0." + std::string(323, '0') + "5");
  // The largest double has 309 integer digits and no fraction, so its plain form is exactly 309
  // characters.
  EXPECT_EQ(csv::FormatNumber(1.7976931348623157e308).size(), 309u);
}

// A field is quoted only when it holds a comma, a double quote, CR or LF, and inner quotes are
// doubled. Leading spaces, tabs, semicolons and the empty field pass through untouched.
TEST(CsvFieldTest, QuotesOnlyWhenNeeded) {
  struct Case {
    const char* field;
    const char* written;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {" leading space", " leading space"},
      {"tab\tand;semi", "tab\tand;semi"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"crlf\r\n", "\"crlf\r\n\""},
  };
  for (const Case& c : cases) {
    std::string out;
    // AppendField appends to the buffer it is given rather than returning a string, so each case
    // starts from an empty one.
    csv::AppendField(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

// Each export in these tests answers the fake save dialog with out.csv in the test folder, checks
// the command succeeded, and hands back the bytes written.
class ExportTest : public DbTest {
 protected:
  std::string ExportText() {
    desktop_.next_path = U8(dir_.path() / "out.csv");
    Reply r = Call("export_csv");
    EXPECT_TRUE(r.ok) << r.text;
    return ReadFile(dir_.path() / "out.csv");
  }
};

TEST_F(ExportTest, NoQuotesGivesTheHeaderAlone) {
  const std::string text = ExportText();
  EXPECT_EQ(text, kHeader);
  EXPECT_EQ(text.size(), 99u);
}

// QT-0002 is saved second but dated earlier, and it comes out first, so row order follows saving,
// not quote_date.
TEST_F(ExportTest, RowsNewestFirstWithFormattedFields) {
  Ok("save_quote", {{"quote",
                     {{"quote_number", "QT-0001"},
                      {"quote_date", "2030-12-31"},
                      {"customer_name", " Lead Space"},
                      {"subtotal", 1500},
                      {"tax", 7.5},
                      {"total", 1612.5},
                      {"notes", "a,b"},
                      {"status", "sent"}}}});
  Ok("save_quote", {{"quote",
                     {{"quote_number", "QT-0002"},
                      {"quote_date", "2020-01-01"},
                      {"notes", "say \"hi\"\nbye"},
                      {"currency", "EUR"}}}});
  // A NULL discount gives an empty Discount field for QT-0001, while QT-0002's defaults write 0.
  // Unset currency becomes USD.
  Sql("UPDATE quotes SET discount_value=NULL WHERE id=1");
  // Notes holding a quote and a newline are quoted with doubled quotes, and the leading space of
  // the customer name is kept unquoted.
  EXPECT_EQ(ExportText(), std::string(kHeader) +
                              "QT-0002,2020-01-01,,,,,,EUR,0,0,0,0,\"say \"\"hi\"\"\nbye\"\r\n"
                              "QT-0001,2030-12-31,,sent, Lead Space,,,USD,1500,,7.5,1612.5,"
                              "\"a,b\"\r\n");
}

// A value of the wrong SQLite type becomes an empty field: the blob name, the invalid-UTF-8 email,
// the text subtotal, the blob tax and the NULL status. The integer total 7 is written as 7.
TEST_F(ExportTest, UnreadableValuesBecomeEmptyFields) {
  Ok("save_quote", {{"quote", {{"quote_number", "QT-0001"}, {"notes", "kept"}}}});
  Sql("UPDATE quotes SET customer_name=x'41', customer_email=CAST(x'ff' AS TEXT), "
      "subtotal='text', tax=x'00', total=7, status=NULL");
  EXPECT_EQ(ExportText(), std::string(kHeader) + "QT-0001,,,,,,,USD,,0,,7,kept\r\n");
}

// With no next path the fake dialog is cancelled, and the command replies JSON null.
TEST_F(ExportTest, DialogGetsDefaultNameAndCsvFilter) {
  desktop_.next_path.reset();
  EXPECT_EQ(Call("export_csv").text, "null");
  ASSERT_EQ(desktop_.proposed_names.size(), 1u);
  // The proposed name is quotes_ followed by today's local date as SQLite computes it, and the
  // regex pins the YYYY-MM-DD shape.
  EXPECT_EQ(desktop_.proposed_names[0], "quotes_" + One("SELECT date('now','localtime')") + ".csv");
  EXPECT_TRUE(
      std::regex_match(desktop_.proposed_names[0], std::regex(R"(quotes_\d{4}-\d{2}-\d{2}\.csv)")));
  EXPECT_EQ(desktop_.last_filter.name, "CSV");
  EXPECT_EQ(desktop_.last_filter.extensions, std::vector<std::string>{"csv"});
}

// The old file is longer than the export, so an exact header afterwards proves the file was
// replaced, not overwritten with a leftover tail.
TEST_F(ExportTest, CancelLeavesFileAndChoiceReplacesIt) {
  const auto target = dir_.path() / "quotes.csv";
  WriteFile(target,
            "old content that is longer than the new file will be ......................"
            "............................................................");
  desktop_.next_path.reset();
  EXPECT_EQ(Call("export_csv").text, "null");
  EXPECT_EQ(ReadFile(target).substr(0, 11), "old content");

#ifndef _WIN32
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
#endif
  desktop_.next_path = U8(target);
  Reply r = Call("export_csv");
  ASSERT_TRUE(r.ok) << r.text;
  // On success the reply is the chosen path as a JSON string.
  EXPECT_EQ(Json::parse(r.text), U8(target));
  EXPECT_EQ(ReadFile(target), kHeader);
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
#endif
  // Only quotes.db and quotes.csv may remain in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            2)
      << "a temporary file was left behind";
}

// A name with umlaut, euro sign and CJK characters must reach the file system unchanged. Listing
// the folder proves no second, differently encoded file appeared beside the existing one.
TEST_F(ExportTest, NonAsciiFileNameIsKept) {
  const std::string name = "Angebot-M\u00fcller-\u20ac \u898b\u7a4d.csv";
  Ok("save_quote", {{"quote", {{"customer_name", "M\u00fcller \u898b\u7a4d \u20ac"}}}});
  WriteFile(dir_.path() / platform::PathFromUtf8(name), "old");
  desktop_.next_path = U8(dir_.path()) + "/" + name;
  Reply r = Call("export_csv");
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(Json::parse(r.text), *desktop_.next_path);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(U8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{name, "quotes.db"}));
  EXPECT_EQ(ReadFile(dir_.path() / platform::PathFromUtf8(name)),
            std::string(kHeader) + ",,,,M\u00fcller \u898b\u7a4d \u20ac,,,USD,0,0,0,0,\r\n");
}

// Replacing a symlinked target writes through to real.csv; the link itself stays a link.
TEST_F(ExportTest, SymlinkedTargetStaysALink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows that tests do not have";
#endif
  const auto real = dir_.path() / "real.csv";
  const auto link = dir_.path() / "link.csv";
  WriteFile(real, "old");
  std::filesystem::create_symlink(real, link);
  desktop_.next_path = link.string();
  ASSERT_TRUE(Call("export_csv").ok);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), kHeader);
}

// A failed write reports the system's text and never harms the old file.
TEST_F(ExportTest, FailedWritesLeaveOldFileAndNoTemporary) {
  // 64 KiB of notes make the export far larger than the 4096-byte size limit set below, so that
  // write fails part-way.
  Ok("save_quote", {{"quote", {{"notes", std::string(64 * 1024, 'n')}}}});
  const auto folder = dir_.path() / "exports";
  std::filesystem::create_directory(folder);
  const auto target = folder / "quotes.csv";
  WriteFile(target, "precious");

  // The chosen path is a folder.
  desktop_.next_path = U8(folder);
  // The error reply carries the system's own message text.
  EXPECT_EQ(Err("export_csv"), "Is a directory");
  // The chosen folder does not exist.
  desktop_.next_path = U8(dir_.path() / "missing" / "q.csv");
#ifdef _WIN32
  EXPECT_EQ(Err("export_csv"), platform::WindowsErrorText(ERROR_PATH_NOT_FOUND));
#else
  EXPECT_EQ(Err("export_csv"), "No such file or directory");
#endif

#ifdef _WIN32
  // The file is held open by another program without sharing.
  {
    // A share mode of 0 denies every other opener while the handle is held.
    HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    desktop_.next_path = U8(target);
    Reply r = Call("export_csv");
    CloseHandle(held);
    EXPECT_FALSE(r.ok);
    // Windows says "access denied" for a move onto a file in use.
    EXPECT_TRUE(r.text == platform::WindowsErrorText(ERROR_ACCESS_DENIED) ||
                r.text == platform::WindowsErrorText(ERROR_SHARING_VIOLATION))
        << r.text;
  }
#else
  // The write itself fails part-way: a file-size limit below the export.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
  // killing the test process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered, so the original limit can be set back afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  desktop_.next_path = target.string();
  Reply r = Call("export_csv");
  // The limit and the signal handler are restored straight after the call, before any check can
  // stop the test.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "File too large");

  // A folder the program may not write to (root may write anywhere).
  if (geteuid() != 0) {
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(Err("export_csv"), "Permission denied");
    ::chmod(folder.c_str(), 0755);
  }
#endif

  // After every failure the target still holds its old bytes and is the folder's only entry.
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file was left behind";
}

// An export killed mid-write leaves its hidden temporary; the next export to
// that folder removes it, and nothing else: not a fresh one (a live export's),
// not a file of another name.
TEST_F(ExportTest, StaleTemporariesAreRemovedAtTheNextExport) {
  namespace fs = std::filesystem;
  const auto folder = dir_.path() / "exports";
  fs::create_directory(folder);
  // Only names of the form "." + name + ".csv.tmp-" + three numeric parts, and older than the
  // cutoff, may be removed. A fresh one, a two-part one, a non-numeric one, one without the
  // leading dot or a bare ".tmp-" are all kept.
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {".quotes.csv.tmp-4242-0-123456", true, true},
      {".quotes_2025-03-05.csv.tmp-1-17-9", true, true},  // another export's name
      {".quotes.csv.tmp-4242-1-123457", false, false},    // may be a live export's
      {".quotes.csv.tmp-4242-0", true, false},
      {".quotes.csv.tmp-abc-0-1", true, false},
      {"quotes.csv.tmp-4242-0-123456", true, false},
      {".tmp-1-2-3", true, false},
      {".notes.txt", true, false},
  };
  for (const Case& c : cases) {
    WriteFile(folder / c.name, "partial");
    if (c.old) fs::last_write_time(folder / c.name, an_hour_ago);
  }
  // A folder whose name matches the pattern must survive even when old.
  fs::create_directory(folder / ".dir.csv.tmp-1-2-3");
  // mingw's C runtime cannot set a folder's time; the folder then stays fresh.
  std::error_code ec;
  // The error_code overload keeps a platform that cannot set a folder's time from throwing here.
  fs::last_write_time(folder / ".dir.csv.tmp-1-2-3", an_hour_ago, ec);

  desktop_.next_path = (folder / "quotes.csv").string();
  ASSERT_TRUE(Call("export_csv").ok);
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(folder / ".dir.csv.tmp-1-2-3"));
  EXPECT_EQ(ReadFile(folder / "quotes.csv"), kHeader);
}

// The fake dialog runs list_quotes through the same table, so the export must release the state's
// lock before the dialog opens.
TEST_F(ExportTest, LockIsFreeWhileTheDialogIsOpen) {
  // A desktop whose dialog runs another command: it would deadlock on a held lock.
  class ReentrantDesktop : public FakeDesktop {
   public:
    CommandTable* table = nullptr;
    Reply inner;
    std::optional<std::string> ChooseSavePath(const std::string&, const FileFilter&) override {
      inner = table->Invoke("list_quotes", "{}");
      return std::nullopt;
    }
  } desktop;
  // The table is built on the shared state_ with this desktop, so both commands contend for the
  // same state.
  CommandTable table(state_.get(), &desktop);
  desktop.table = &table;
  EXPECT_EQ(table.Invoke("export_csv", "{}").text, "null");
  EXPECT_TRUE(desktop.inner.ok);
}

// The quote query runs before the dialog: when it fails, the SQLite message is the reply and no
// file name is ever proposed.
TEST_F(ExportTest, FailedQueryOpensNoDialog) {
  Sql("DROP TABLE quotes");
  EXPECT_EQ(Err("export_csv"), "no such table: quotes");
  EXPECT_TRUE(desktop_.proposed_names.empty());
}

// Writing to a character device succeeds in place, and the device is still a character device
// afterwards rather than a regular file put there by a rename.
TEST(SafeFileTest, DeviceIsWrittenInPlaceNotReplaced) {
#ifdef _WIN32
  EXPECT_EQ(ReplaceFileContent("NUL", "abc"), std::nullopt);
  HANDLE h = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(h), DWORD{FILE_TYPE_CHAR});
  CloseHandle(h);
#else
  EXPECT_EQ(ReplaceFileContent("/dev/null", "abc"), std::nullopt);
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
#endif
}

TEST(SafeFileTest, WritesNewFileWithUsualPermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "no permission bits on Windows; a new file takes its folder's access rules";
#else
  TempDir dir;
  const auto path = dir.path() / "new.csv";
  // Under umask 022 the newly created file must end up with mode 0644.
  const mode_t old_mask = umask(022);
  EXPECT_EQ(ReplaceFileContent(path.string(), "abc"), std::nullopt);
  // The umask is restored at once so later tests keep the process's usual mask.
  umask(old_mask);
  EXPECT_EQ(ReadFile(path), "abc");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
#endif
}

// Bytes go to the file as they are: no CR is added before an LF.
TEST(SafeFileTest, ReplacesWithExactBytes) {
  TempDir dir;
  const auto path = dir.path() / "exact.csv";
  WriteFile(path, "a much longer old content\n\n\n");
  // The length-based constructor keeps every byte, including the embedded NUL, which a plain
  // C-string constructor would cut off.
  constexpr char kBytes[] = "a,\"b\nc\"\r\nd\r\r\n\n\x00\xff\x1a end";
  const std::string bytes(kBytes, sizeof(kBytes) - 1);
  EXPECT_EQ(ReplaceFileContent(U8(path), bytes), std::nullopt);
  EXPECT_EQ(ReadFile(path), bytes);
}

using OpenUrlTest = DbTest;

// Only the mailto, tel, http and https schemes pass, in any letter case and only at the very
// start. A leading space, an empty URL or httpx are refused, and the desktop is never called for a
// refused URL.
TEST_F(OpenUrlTest, OnlyMailTelAndWebLinksReachTheSystem) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"mailto:orders@harbor.example?subject=Quote%20QT-0007", true},
      {"MAILTO:x@y.z", true},
      {"tel:+12145551234", true},
      {"http://example.com", true},
      {"HTTPS://wa.me/12145551234?text=Hi", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"smb://host/share", false},
      {" https://example.com", false},
      {"httpx://example.com", false},
      {"", false},
  };
  for (const Case& c : cases) {
    desktop_.opened.clear();
    Reply r = Call("open_url", {{"url", c.url}});
    if (c.allowed) {
      EXPECT_TRUE(r.ok) << c.url << ": " << r.text;
      EXPECT_EQ(r.text, "null");
      EXPECT_EQ(desktop_.opened, std::vector<std::string>{c.url});
    } else {
      EXPECT_FALSE(r.ok) << c.url;
      EXPECT_EQ(r.text, kRefusedUrlText);
      EXPECT_TRUE(desktop_.opened.empty()) << c.url;
    }
  }
}

// The system takes a C string: a NUL would shorten the link it opens.
TEST_F(OpenUrlTest, LinksWithANulAreRefused) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL in each string; both links are refused with kNulInUrlText.
  for (const std::string& url : {"mailto:a@b.c\0file:///etc/passwd"s, "https://x.example/\0"s}) {
    EXPECT_EQ(Err("open_url", {{"url", url}}), kNulInUrlText);
  }
  EXPECT_TRUE(desktop_.opened.empty());
}

// When the desktop fails to open a link, its error string becomes the command's error text
// unchanged.
TEST_F(OpenUrlTest, SystemErrorTextIsTheFailure) {
  desktop_.open_error = "No application is registered as handling this file";
  EXPECT_EQ(Err("open_url", {{"url", "tel:123"}}),
            "No application is registered as handling this file");
}

}  // namespace
}  // namespace quotes::testing
