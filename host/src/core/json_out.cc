/*
 * Writes JSON values onto an output string. Strings are escaped by copying each run of plain bytes
 * in one append and replacing only quote, backslash and control bytes. The lossy variant repairs
 * ill-formed UTF-8 first, and numbers go through std::to_chars.
 */
#include "core/json_out.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/text.h"

namespace quotes::json_out {
namespace {

// 0: copy as is; otherwise the byte needs escaping.
constexpr std::array<unsigned char, 256> MakeEscapeTable() {
  std::array<unsigned char, 256> t{};
  // Bytes below 0x20 may not appear raw in a JSON string; bytes 0x80 and above stay 0, so UTF-8
  // sequences pass through unchanged.
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  return t;
}
constexpr auto kNeedsEscape = MakeEscapeTable();

}  // namespace

void AppendString(std::string& out, std::string_view s) {
  out.push_back('"');
  const char* p = s.data();
  const char* end = p + s.size();
  // `run` marks the first byte not yet copied; each escaped byte first flushes run..p, so plain
  // text costs one append per run.
  const char* run = p;
  for (; p != end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!kNeedsEscape[c]) continue;
    out.append(run, p - run);
    run = p + 1;
    switch (c) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        char buf[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(buf, 6);
      }
    }
  }
  // Flushes the tail after the last escaped byte, which is the whole string when nothing needed
  // escaping.
  out.append(run, end - run);
  out.push_back('"');
}

void AppendStringLossy(std::string& out, std::string_view s) {
  if (text::IsValidUtf8(s)) {
    AppendString(out, s);
  } else {
    AppendString(out, text::ToValidUtf8(s));
  }
}

void AppendInt(std::string& out, int64_t v) {
  // 24 bytes hold the longest int64 text, 20 characters including the minus sign.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr - buf);
}

void AppendDouble(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out.append("null", 4);
    return;
  }
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr - buf);
  // to_chars writes the shortest round-trip text, e.g. "12" for 12.0; with neither a point nor an
  // exponent, ".0" is added, while "1e+20" is left as is.
  if (std::memchr(buf, '.', res.ptr - buf) == nullptr &&
      std::memchr(buf, 'e', res.ptr - buf) == nullptr) {
    out.append(".0", 2);
  }
}

}  // namespace quotes::json_out
