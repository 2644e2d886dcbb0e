/*
 * Checks DeclaredCharset, which picks a message's charset from a CHRS: or CHARSET: kludge, and
 * MessageTextToUtf8, which converts text in that charset to UTF-8.
 */
#include "msgbase/message_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace morvex {
namespace {

TEST(MessageCharsetTest, TheKludgeNamesTheCharset) {
  struct Case {
    const char* kludge;  // nullptr: no kludge
    MessageCharset expected;
  } cases[] = {
      {nullptr, MessageCharset::kCp850},
      {"CHRS: IBMPC 2", MessageCharset::kCp850},
      {"CHRS: CP437 2", MessageCharset::kCp850},
      {"CHRS: LATIN-1 2", MessageCharset::kLatin1},
      {"chrs: latin-1", MessageCharset::kLatin1},
      {"CHRS: ISO-8859-1 2", MessageCharset::kLatin1},
      {"CHRS: UTF-8 4", MessageCharset::kUtf8},
      {"CHARSET: UTF8", MessageCharset::kUtf8},
      {"CHRS: KOI8-R 2", MessageCharset::kCp850},
  };
  // Every message also carries a MSGID kludge, so the charset kludge must be found among others.
  // Names are matched without regard to case, with or without the level number. No kludge at all,
  // IBMPC, CP437 and unknown names such as KOI8-R all give kCp850.
  for (const Case& c : cases) {
    Message message;
    message.kludges.push_back("MSGID: 2:320/100 12345678");
    if (c.kludge != nullptr) message.kludges.push_back(c.kludge);
    EXPECT_EQ(DeclaredCharset(message), c.expected) << (c.kludge ? c.kludge : "none");
  }
}

TEST(MessageCharsetTest, TextBecomesUtf8) {
  struct Case {
    std::string text;
    MessageCharset charset;
    std::string expected;
  } cases[] = {
      {"Gr\x81\xE1" "e \xDB", MessageCharset::kCp850, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x96\x88"},
      {"Gr\xFC\xDF" "e \xA4", MessageCharset::kLatin1, "Gr\xC3\xBC\xC3\x9F" "e \xC2\xA4"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", MessageCharset::kUtf8,
       "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
      // Bytes that are no UTF-8 cannot reach the terminal as they are.
      {"a\xFC" "b\xC3", MessageCharset::kUtf8, "a?b?"},
      {"plain", MessageCharset::kLatin1, "plain"},
  };
  // UTF-8 text passes through unchanged when it is valid. Each byte outside a valid sequence
  // becomes '?', such as a lone 0xFC or a 0xC3 cut off at the end.
  for (const Case& c : cases) {
    EXPECT_EQ(MessageTextToUtf8(c.text, c.charset), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace morvex
