/*
 * Picks a message's character set from its CHRS: or CHARSET: kludge, then converts the text to
 * UTF-8 with the platform converter for that set.
 */
#include "msgbase/message_charset.h"

#include "platform/code_page.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {

MessageCharset DeclaredCharset(const Message& message) {
  std::string value = message.GetKludge("CHRS:");
  if (value.empty()) value = message.GetKludge("CHARSET:");
  // Only the first word counts, so "UTF-8 4" gives UTF-8 and the level after it is ignored.
  const std::string name = UpperCase(NextToken(&value, ' '));
  if (name == "LATIN-1" || name == "LATIN1" || name == "ISO-8859-1") return MessageCharset::kLatin1;
  if (name == "UTF-8" || name == "UTF8") return MessageCharset::kUtf8;
  return MessageCharset::kCp850;
}

std::string MessageTextToUtf8(std::string_view text, MessageCharset charset) {
  switch (charset) {
    case MessageCharset::kLatin1:
      return platform::Latin1ToUtf8(text);
    case MessageCharset::kUtf8:
      return platform::ValidUtf8(text);
    case MessageCharset::kCp850:
      break;
  }
  return platform::Cp850ToUtf8(text);
}

}  // namespace morvex
