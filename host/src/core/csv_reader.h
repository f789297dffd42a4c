// Reading CSV text as RFC 4180 describes it, one record at a time, with the
// leniencies spreadsheets need: a semicolon separator, a UTF-8 byte-order mark,
// LF or lone CR line ends beside CR LF.
#ifndef QUOTES_CORE_CSV_READER_H_
#define QUOTES_CORE_CSV_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quotes::csv {

class Reader {
 public:
  // Checks `data` as a whole and throws CommandError, with a message meant for
  // the user, when it is not CSV text this reader can take: empty (nothing but
  // a byte-order mark and line breaks), holding a NUL byte (a binary file or
  // UTF-16 text), UTF-16 with its byte-order mark, or not well-formed UTF-8
  // (the message names the first bad line). The separator is the semicolon
  // when the first line holds more semicolons than commas outside quotes, the
  // comma otherwise. `data` must outlive the reader. Takes time linear in
  // the size of `data` and no memory beyond one record.
  explicit Reader(std::string_view data);

  char separator() const { return separator_; }

  // Reads the next record into *fields (replacing what was there) and its
  // first physical line, counted from 1, into *line. Lines with nothing on
  // them are passed over. Returns false at the end of the data. A quoted
  // field that is never closed throws CommandError naming the line it starts
  // on; *fields is then unspecified.
  //
  // Inside quotes a doubled quote is one quote, and separators and line breaks
  // are text. A quote inside an unquoted field, or text after a closing quote,
  // is kept as text, as spreadsheets read it.
  bool Next(std::vector<std::string>* fields, int64_t* line);

 private:
  // Moves past one line break at pos_ (CR LF, LF or CR), counting it.
  void SkipLineBreak();

  std::string_view data_;
  size_t pos_ = 0;
  int64_t line_ = 1;
  char separator_ = ',';
};

}  // namespace quotes::csv

#endif  // QUOTES_CORE_CSV_READER_H_
