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

}  // namespace
}  // namespace morvex::platform
