/*
 * Tests the text helpers built on 255-character short strings and code page 850 bytes. A folding
 * table upper-cases letters and strips accents for UpperCase, UpperChar and CompareNoCase.
 * StrToInt reads decimal or $-prefixed hex into 32 bits. Other helpers format numbers and pad
 * text, copy NUL-ended buffers, find a byte, append with a length cap, and split paths.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvex::testing {
namespace {

// Code page 850 bytes of a few accented letters.
const std::string kUUml = "\x81";     // ü
const std::string kEAcute = "\x82";   // é
const std::string kCapUUml = "\x9a";  // Ü

TEST(TextTest, UpperCaseFoldsLettersAndStripsAccents) {
  EXPECT_EQ(UpperCase("M" + kUUml + "ller"), "MULLER");
  EXPECT_EQ(UpperCase(kEAcute + "cole"), "ECOLE");
  // In this input æ maps to another code of the table, while ñ and ç lose their accents and become
  // N and C.
  EXPECT_EQ(UpperCase("\x91\xa4\x87"), "\x92NC");  // æ ñ ç
  // Codes outside the table's letters stay as they are.
  EXPECT_EQ(UpperCase("\x9b\x9f\xa8\xff"
                      "1-_"),
            "\x9b\x9f\xa8\xff"
            "1-_");
  EXPECT_EQ(UpperChar('z'), 'Z');
  // A single byte folds the same way, so Ü becomes a plain U.
  EXPECT_EQ(UpperChar('\x9a'), 'U');
}

TEST(TextTest, CompareNoCase) {
  struct Case {
    std::string a, b;
    int expected;
  };
  // The result is only -1, 0 or 1. Accents are removed before comparing, a proper prefix sorts
  // first, and bytes compare as unsigned after folding.
  const Case cases[] = {
      {kEAcute + "cole", "ECOLE", 0},
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      {"abc", "ABCD", -1},
      {"net.general", "NET.GENERAL", 0},
      {"M" + kCapUUml + "LLER", "muller", 0},
      {"a", "B", -1},
      {"\xe0", "a", 1},  // unsigned bytes: 224 sorts after 'A'
      {"Z", "\x9b", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected) << c.a << " / " << c.b;
  }
}

TEST(TextTest, TrimBlanksRemovesControlCodesAndBlanks) {
  // Bytes up to the blank are removed at both ends, including Ctrl-Z and \x01, while the blank
  // inside is kept.
  EXPECT_EQ(TrimBlanks(" \t\r\n x y \x1a\x01"), "x y");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("\xff"), "\xff");  // a high byte is not a blank
}

TEST(TextTest, StrToInt) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Blanks around the number are allowed, but '+' is rejected. A '$' takes up to eight hex digits,
  // so "$FFFFFFFF" gives the bit pattern -1 and nine digits fail. Decimal input outside the int32
  // range fails.
  const Case cases[] = {
      {"42", true, 42},
      {"  -17 ", true, -17},
      {"007", true, 7},
      {"$ff", true, 255},
      {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"$123456789", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"+5", false, 0},
      {"$fg", false, 0},
  };
  for (const Case& c : cases) {
    // 12345 stays in place on failure, which shows that a rejected text leaves the output
    // untouched.
    int32_t value = 12345;
    EXPECT_EQ(StrToInt(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
  }
}

TEST(TextTest, NumbersToText) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(HexByte(0xA), "0a");
  EXPECT_EQ(HexWord(0xBEEF), "beef");
  EXPECT_EQ(HexLong(255), "000000ff");
  EXPECT_EQ(HexLong(0xDEADBEEF), "deadbeef");
  EXPECT_EQ(ZeroPad(5, 3), "005");
  EXPECT_EQ(ZeroPad(1234, 2), "1234");
  // ZeroPad widens but never cuts, and zeros go before the minus sign: -5 at width 4 gives "00-5".
  EXPECT_EQ(ZeroPad(-5, 4), "00-5");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadRight("abcdef", 4), "abcdef");
  // Padding stops at 255 characters even when a wider field is asked for.
  EXPECT_EQ(PadRight("", 300).size(), 255u);
  EXPECT_EQ(PadLeft("ab", 4), "  ab");
  EXPECT_EQ(PadLeft("abcdef", 4), "abcdef");
  EXPECT_EQ(PadLeft("", 300).size(), 255u);
}

TEST(TextTest, Buffers) {
  const char buffer[] = {'a', 'b', '\0', 'c'};
  // Copying stops at the first NUL or at the given length, whichever comes first, and never goes
  // past 255 characters.
  EXPECT_EQ(BufferToStr(buffer, 4), "ab");
  EXPECT_EQ(BufferToStr(buffer, 1), "a");
  EXPECT_EQ(BufferToStr(buffer, 0), "");
  const std::string long_text(300, 'x');
  EXPECT_EQ(BufferToStr(long_text.data(), long_text.size()).size(), 255u);
  EXPECT_EQ(StrFromC(long_text.c_str()).size(), 255u);
  EXPECT_EQ(StrFromC("abc"), "abc");

  EXPECT_EQ(FindByte("abcb", 4, 'b'), 1);
  EXPECT_EQ(FindByte("abcb", 4, 'z'), -1);
  EXPECT_EQ(FindByte("abcb", 0, 'a'), -1);
  // FindByte gives the first index or -1, and 0xFF is matched as a byte, not lost to sign
  // extension.
  EXPECT_EQ(FindByte("a\xff", 2, '\xff'), 1);
}

TEST(TextTest, ShortStrings) {
  EXPECT_EQ(ShortString(std::string(300, 'x')).size(), 255u);
  EXPECT_EQ(ShortString("abcdef", 3), "abc");
  std::string text(250, 'x');
  // Only 5 of the 10 characters fit after 250, and a further append keeps the text at 255.
  AppendShort(&text, "0123456789");
  EXPECT_EQ(text, std::string(250, 'x') + "01234");
  AppendShort(&text, "more");
  EXPECT_EQ(text.size(), 255u);
}

TEST(TextTest, SplitPath) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  };
  // Only '/' ends the directory part, so colons and backslashes are ordinary characters. The
  // extension starts at the last dot of the name, which makes ".profile" entirely extension. A dot
  // inside the directory part does not count.
  const Case cases[] = {
      {"/bbs/files/list.bbs", "/bbs/files/", "list", ".bbs"},
      {"archive.tar.gz", "", "archive.tar", ".gz"},
      {"/bbs/morvex", "/bbs/", "morvex", ""},
      {"dir.d/name", "dir.d/", "name", ""},
      {"/bbs/", "/bbs/", "", ""},
      {"c:name.ext", "", "c:name", ".ext"},  // a colon is an ordinary character
      {"a\\b.c", "", "a\\b", ".c"},
      {".profile", "", "", ".profile"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

}  // namespace
}  // namespace morvex::testing
