#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace morvex::platform {
namespace {

TEST(Cp850ConverterTest, ConvertsIntoTheTargetAndMarksWhatItCannotShow) {
  struct Case {
    const char* charset;
    std::string cp850;
    std::string expected;
  };
  const Case cases[] = {
      {"ISO-8859-1", "Caf\x82 \x84\n", "Caf\xE9 \xE4\n"},
      {"ISO-8859-15", "100 \x9C", "100 \xA3"},  // the pound sign
      // A box-drawing block has no place in Latin-1.
      {"ISO-8859-1", "\xDB!", "?!"},
      {"UTF-8", "\x82", "\xC3\xA9"},
      // A character set iconv does not know keeps ASCII only.
      {"NO-SUCH-CHARSET", "Caf\x82", "Caf?"},
      {"ISO-8859-1", "", ""},
  };
  for (const Case& c : cases) {
    Cp850Converter converter(c.charset);
    EXPECT_EQ(converter.Convert(c.cp850), c.expected) << c.charset << " " << c.cp850;
  }
  // ASCII keeps its characters; the others become something ASCII.
  Cp850Converter ascii("ANSI_X3.4-1968");
  const std::string shown = ascii.Convert("d\x82j\x85 vu");
  EXPECT_TRUE(shown.starts_with("d")) << shown;
  EXPECT_TRUE(shown.ends_with(" vu")) << shown;
  for (char c : shown) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << shown;
}

TEST(CharsetConverterTest, ConvertsWholeTextsOrRefuses) {
  struct Case {
    const char* from;
    const char* to;
    std::string text;
    bool converts;
    std::string expected;  // when it converts
  };
  const Case cases[] = {
      {"UTF-8", "ISO-8859-1", "Gr\xC3\xBC\xC3\x9F" "e", true, "Gr\xFC\xDF" "e"},
      {"KOI8-R", "UTF-8", "\xF0\xD2\xC9\xD7\xC5\xD4", true,
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // "Привет"
      {"CP850", "UTF-8", "\x82t\x82", true, "\xC3\xA9t\xC3\xA9"},
      // A stateful source: the escape sequences switch in and out of JIS X 0208.
      {"ISO-2022-JP", "UTF-8", "\x1B$B$3$s\x1B(B!", true, "\xE3\x81\x93\xE3\x82\x93!"},
      {"UTF-8", "UTF-8", "", true, ""},
      // The euro sign has no place in Latin-1.
      {"UTF-8", "ISO-8859-1", "5 \xE2\x82\xAC", false, ""},
      // Not UTF-8, and a text that ends inside a character.
      {"UTF-8", "ISO-8859-1", "a\xFF", false, ""},
      {"UTF-8", "ISO-8859-1", "a\xC3", false, ""},
      {"NO-SUCH-CHARSET", "UTF-8", "abc", false, ""},
  };
  for (const Case& c : cases) {
    CharsetConverter converter(c.from, c.to);
    std::string out;
    EXPECT_EQ(converter.Convert(c.text, &out), c.converts) << c.from << " " << c.text;
    if (c.converts) {
      EXPECT_EQ(out, c.expected) << c.from << " " << c.text;
    }
  }
}

TEST(CharsetConverterTest, LossyConversionMarksWhatItCannotConvertAndGoesOn) {
  // Each byte of the euro sign, which Latin-1 cannot hold, is marked.
  EXPECT_EQ(CharsetConverter("UTF-8", "ISO-8859-1").ConvertLossy("\xE2\x82\xAC a\xFF\xC3\xA9"),
            "??? a?\xE9");
  EXPECT_EQ(CharsetConverter("UTF-8", "UTF-8").ConvertLossy("ok\xC3"), "ok?");
  EXPECT_FALSE(CharsetConverter("NO-SUCH-CHARSET", "UTF-8").ok());
  EXPECT_EQ(CharsetConverter("NO-SUCH-CHARSET", "UTF-8").ConvertLossy("ab\x82", '_'), "ab_");
}

}  // namespace
}  // namespace morvex::platform
