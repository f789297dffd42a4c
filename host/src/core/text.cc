/*
 * Validates, repairs and trims UTF-8 text through one decoder, DecodeAt, which accepts a sequence
 * only when the lead byte falls in an allowed range and each following byte is a continuation
 * byte. IsValidUtf8 and ToValidUtf8 walk forward with it. TrimWhiteSpace walks in from both ends
 * and stops at the first non-space or undecodable sequence, returning a view into the caller's
 * string.
 */
#include "core/text.h"

#include <cstdint>
#include <cstring>

namespace quotes::text {
namespace {

// Decodes one code point at s[pos]. Returns its length in bytes, or 0 when the
// bytes there are not a well-formed sequence.
size_t DecodeAt(std::string_view s, size_t pos, char32_t* cp) {
  // The caller must keep pos below s.size(). `left` counts the bytes a sequence may use, so a
  // sequence cut off at the end returns 0 instead of reading past it.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  const size_t left = s.size() - pos;
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left < 2 || (p[1] & 0xC0) != 0x80) return 0;
    *cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
    // Example: E0 80 80 would encode U+0000 in three bytes; requiring p[1] >= 0xA0 keeps
    // three-byte forms at U+0800 and above.
    if (b0 == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (b0 == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    *cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) {
      return 0;
    }
    if (b0 == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    *cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
          (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    return 4;
  }
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    // Fast path: eight ASCII bytes at a time.
    while (i + 8 <= n) {
      uint64_t chunk;
      std::memcpy(&chunk, s.data() + i, 8);
      // Any byte with its high bit set stops the fast path, and the byte-wise code below decodes
      // it, so the result matches a plain walk.
      if (chunk & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const size_t len = DecodeAt(s, i, &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    const size_t len = DecodeAt(s, i, &cp);
    // Each bad byte becomes one U+FFFD and decoding resumes at the next byte; for example, C3 41
    // gives EF BF BD followed by A.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.data() + i, len);
      i += len;
    }
  }
  return out;
}

bool IsWhiteSpace(char32_t cp) {
  if (cp <= 0x20) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
  if (cp < 0x85) return false;
  switch (cp) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view TrimWhiteSpace(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    char32_t cp;
    const size_t len = DecodeAt(s, begin, &cp);
    if (len == 0 || !IsWhiteSpace(cp)) break;
    begin += len;
  }
  size_t end = s.size();
  while (end > begin) {
    // Find the start of the last sequence: at most three continuation bytes back.
    size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
    }
    char32_t cp;
    const size_t len = DecodeAt(s.substr(0, end), start, &cp);
    if (len == 0 || start + len != end || !IsWhiteSpace(cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

}  // namespace quotes::text
