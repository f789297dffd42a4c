#include "core/csv_reader.h"

#include <cassert>
#include <cstring>

#include "core/errors.h"
#include "core/text.h"

namespace quotes::csv {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kSaveAsUtf8 =
    "save it from the spreadsheet as \"CSV UTF-8\" and import that file.";

bool IsLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// The physical line (from 1) that byte `pos` of `data` is on.
int64_t LineAt(std::string_view data, size_t pos) {
  int64_t line = 1;
  for (size_t i = 0; i < pos; ++i) {
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

// The first line of `data` that is not well-formed UTF-8. A line break is
// never part of a multi-byte sequence, so each line can be checked alone.
int64_t FirstBadLine(std::string_view data) {
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    if (!text::IsValidUtf8(data.substr(start, end - start))) return LineAt(data, start);
    start = end + 1;
  }
  assert(false && "FirstBadLine called on well-formed text");
  return 1;
}

// ';' when the header line holds more semicolons than commas outside quotes.
char DetectSeparator(std::string_view data) {
  size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : data) {
    if (c == '"') {
      quoted = !quoted;  // a doubled quote toggles twice
    } else if (!quoted) {
      if (IsLineBreak(c)) break;
      if (c == ',') ++commas;
      if (c == ';') ++semicolons;
    }
  }
  return semicolons > commas ? ';' : ',';
}

}  // namespace

Reader::Reader(std::string_view data) {
  if (data.empty()) throw CommandError("The file is empty.");
  if (data.size() >= 2 &&
      ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF'))) {
    throw CommandError(std::string("The file is UTF-16 text, not UTF-8: ") + kSaveAsUtf8);
  }
  if (std::memchr(data.data(), '\0', data.size()) != nullptr) {
    throw CommandError(
        std::string("The file is not CSV text: it holds NUL bytes, as a spreadsheet's own file "
                    "(.xlsx, .ods) or UTF-16 text does; ") +
        kSaveAsUtf8);
  }
  if (data.substr(0, kUtf8Bom.size()) == kUtf8Bom) data.remove_prefix(kUtf8Bom.size());
  if (!text::IsValidUtf8(data)) {
    throw CommandError("The file is not UTF-8 text (line " + std::to_string(FirstBadLine(data)) +
                       " holds bytes that are not UTF-8): " + kSaveAsUtf8);
  }
  if (text::IsBlank(data)) throw CommandError("The file is empty.");
  data_ = data;
  separator_ = DetectSeparator(data);
}

void Reader::SkipLineBreak() {
  assert(pos_ < data_.size() && IsLineBreak(data_[pos_]));
  if (data_[pos_] == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
}

bool Reader::Next(std::vector<std::string>* fields, int64_t* line) {
  while (pos_ < data_.size() && IsLineBreak(data_[pos_])) SkipLineBreak();
  if (pos_ >= data_.size()) return false;
  *line = line_;

  const char stops[] = {separator_, '\r', '\n', '\0'};
  const std::string_view unquoted_stops(stops, 3);
  size_t count = 0;
  for (;;) {
    // Reuse the strings of the last record: most records have the same shape.
    if (count == fields->size()) fields->emplace_back();
    std::string& field = (*fields)[count++];
    field.clear();

    if (pos_ < data_.size() && data_[pos_] == '"') {
      const int64_t start_line = line_;
      ++pos_;
      for (;;) {
        const size_t stop = data_.find_first_of("\"\r\n", pos_);
        if (stop == std::string_view::npos) {
          throw CommandError("The quoted field that starts on line " + std::to_string(start_line) +
                             " is never closed: a closing \" is missing.");
        }
        field.append(data_, pos_, stop - pos_);
        pos_ = stop;
        if (data_[pos_] == '"') {
          if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '"') {
            field.push_back('"');
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        // A line break inside the quotes is text, and still a new line.
        const size_t before = pos_;
        SkipLineBreak();
        field.append(data_, before, pos_ - before);
      }
    }
    // An unquoted field, or what follows a closing quote.
    size_t stop = data_.find_first_of(unquoted_stops, pos_);
    if (stop == std::string_view::npos) stop = data_.size();
    field.append(data_, pos_, stop - pos_);
    pos_ = stop;

    if (pos_ >= data_.size()) break;
    if (data_[pos_] == separator_) {
      ++pos_;
      continue;
    }
    SkipLineBreak();
    break;
  }
  fields->resize(count);
  return true;
}

}  // namespace quotes::csv
