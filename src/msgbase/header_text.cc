/*
 * Reads decimal 16-bit numbers and cuts header text at a delimiter or at blanks. Every piece
 * returned is a view into the caller's text, so it stays valid only as long as that text does.
 */
#include "msgbase/header_text.h"

#include "support/text.h"

namespace morvex::header_text {

bool ReadNumber16(std::string_view piece, uint16_t* value) {
  const std::string_view digits = TrimBlanksView(piece);
  // A piece that is empty or only blanks fails. On any failure *value is left unchanged.
  if (digits.empty()) return false;
  uint32_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
    // Checking after every digit keeps number below 655360, so it cannot overflow. For example,
    // "65536" fails at its last digit.
    if (number > 0xFFFF) return false;
  }
  *value = static_cast<uint16_t>(number);
  return true;
}

uint16_t ReadUnsigned16(std::string_view piece) {
  uint16_t value = 0;
  // A failure and a written "0" both give 0.
  return ReadNumber16(piece, &value) ? value : 0;
}

std::string_view CutAt(std::string_view text, char delimiter, std::string_view* rest) {
  size_t at = text.find(delimiter);
  if (at == std::string_view::npos) {
    *rest = {};
    return text;
  }
  *rest = text.substr(at + 1);
  return text.substr(0, at);
}

std::string_view NextWord(std::string_view* text) {
  size_t begin = 0;
  while (begin < text->size() && (*text)[begin] == ' ') ++begin;
  size_t end = begin;
  while (end < text->size() && (*text)[end] != ' ') ++end;
  std::string_view word = text->substr(begin, end - begin);
  // Only the word is removed, so *text may still start with the blank that ended it. The next call
  // skips that blank. When only blanks remain, the word is "" and *text becomes empty.
  text->remove_prefix(end);
  return word;
}

}  // namespace morvex::header_text
