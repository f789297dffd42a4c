/*
 * Writes numbers and text fields in the CSV export's form. AppendNumber takes the shortest
 * round-trip digits that std::to_chars gives in scientific form, collects the digits and the
 * exponent, and writes them back in positional notation. FormatNumber does the same into a new
 * string. AppendField quotes a field only when NeedsQuotes finds a comma, quote or line break in
 * it.
 */
#include "core/csv.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quotes::csv {

void AppendNumber(std::string& out, double v) {
  if (std::isnan(v)) {
    out.append("NaN");
    return;
  }
  if (std::isinf(v)) {
    out.append(v < 0 ? "-inf" : "inf");
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)XX.
  char buf[48];
  // With no precision given, to_chars writes the fewest digits that read back as the same double.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[24];
  int n = 0;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exp = 0;
  // Skips the 'e' and a '+' sign, which from_chars does not accept; a '-' is parsed as part of the
  // exponent.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
  // The value is 0.d1d2...dn x 10^(exp+1): the point goes after exp+1 digits.
  const int point = exp + 1;
  if (n == 1 && digits[0] == '0') {
    out.push_back('0');
  } else if (point <= 0) {
    out.append("0.", 2);
    out.append(static_cast<size_t>(-point), '0');
    out.append(digits, n);
  } else if (point >= n) {
    out.append(digits, n);
    out.append(static_cast<size_t>(point - n), '0');
  } else {
    // E.g. 1.25e+01: digits "125", point 2, giving "12.5".
    out.append(digits, point);
    out.push_back('.');
    out.append(digits + point, n - point);
  }
}

std::string FormatNumber(double v) {
  std::string out;
  AppendNumber(out, v);
  return out;
}

namespace {

bool NeedsQuotes(std::string_view field) {
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
  }
  return false;
}

}  // namespace

void AppendField(std::string& out, std::string_view field) {
  if (!NeedsQuotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  size_t start = 0;
  // Each segment is copied up to and including its quote, and then one more quote is added, so a"b
  // becomes "a""b".
  for (size_t q; (q = field.find('"', start)) != std::string_view::npos; start = q + 1) {
    out.append(field.substr(start, q + 1 - start));
    out.push_back('"');
  }
  out.append(field.substr(start));
  out.push_back('"');
}

}  // namespace quotes::csv
