// UTF-8 and Unicode White_Space helpers.
#ifndef QUOTES_CORE_TEXT_H_
#define QUOTES_CORE_TEXT_H_

#include <string>
#include <string_view>

namespace quotes::text {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, no
// code point above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// `s` with every ill-formed sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view s);

// True for the code points with the Unicode White_Space property.
bool IsWhiteSpace(char32_t cp);

// `s` without leading and trailing White_Space characters. Bytes that are not
// well-formed UTF-8 count as non-space.
std::string_view TrimWhiteSpace(std::string_view s);

// Empty, or made only of White_Space characters.
inline bool IsBlank(std::string_view s) {
  return TrimWhiteSpace(s).empty();
}

}  // namespace quotes::text

#endif  // QUOTES_CORE_TEXT_H_
