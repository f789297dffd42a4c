// UTF-8 checks and the Unicode White_Space blank test.
#include <gtest/gtest.h>

#include "core/text.h"

namespace quotes::text {
namespace {

TEST(WhiteSpaceTest, ExactlyTheWhiteSpaceProperty) {
  const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                             0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t cp : spaces) EXPECT_TRUE(IsWhiteSpace(cp)) << std::hex << static_cast<uint32_t>(cp);
  const char32_t others[] = {0x00, 0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,   0x9F,
                             0xA1, 0x180E, 0x200B, 0x200C, 0x2060, 0xFEFF, 0x3001, 0x1FFF};
  for (char32_t cp : others)
    EXPECT_FALSE(IsWhiteSpace(cp)) << std::hex << static_cast<uint32_t>(cp);
}

// Each case is checked twice: the trimmed text must match, and IsBlank must agree with an empty
// trim, so "   " is blank while " \xff " is not, because the ill-formed byte survives the trim.
TEST(WhiteSpaceTest, TrimAndBlank) {
  struct Case {
    std::string in;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\r\n\v\f", ""},
      {"\u00A0\u3000\u2028\u0085", ""},
      {"  Acme Ltd  ", "Acme Ltd"},
      {"\u2003école\u202F", "école"},
      {"a b", "a b"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},
      // Ill-formed bytes are not spaces and stop the trim.
      {" \xff ", "\xff"},
      {" \xe2\x80 ", "\xe2\x80"},
      {"\xc2", "\xc2"},
  };
  for (const Case& c : cases) {
    // The failing input is printed after the message, so a case is identified by its own bytes.
    EXPECT_EQ(TrimWhiteSpace(c.in), c.trimmed) << c.in;
    EXPECT_EQ(IsBlank(c.in), c.trimmed.empty()) << c.in;
  }
}

TEST(Utf8Test, ValidityAndRepair) {
  struct Case {
    std::string in;
    bool valid;
  } cases[] = {
      {"plain ascii that is long enough for the fast path", true},
      {"\u00e9\u20ac\U0001F600", true},
      {std::string("nul\0inside", 10), true},
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf0\x9f\x98", false},      // truncated
      {"abcdefgh\x80", false},
  };
  // Every input, valid or not, must come out of ToValidUtf8 as valid UTF-8, and valid input must
  // come back unchanged, including the embedded NUL kept by the explicit length of 10.
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.in), c.valid) << c.in;
    EXPECT_TRUE(IsValidUtf8(ToValidUtf8(c.in)));
    if (c.valid) {
      EXPECT_EQ(ToValidUtf8(c.in), c.in);
    }
  }
  // The single ill-formed byte becomes one U+FFFD, and the letters on either side stay as they
  // were.
  EXPECT_EQ(ToValidUtf8("a\xffz"), "a\uFFFDz");
}

}  // namespace
}  // namespace quotes::text
