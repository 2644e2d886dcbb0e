/*
 * Cuts lines into tokens on top of the short-string helpers: each splitter takes a working copy of
 * the source capped at 255 characters, cuts it, then trims the pieces. The std::string* overloads
 * pass the line as both source and remainder. This works because the source is copied before the
 * remainder is written. NextBufferToken instead works on its buffer in place without the
 * 255-character cap on the buffer, and WrapText breaks text into a StringCollection of lines.
 */
#include "support/tokens.h"

#include <algorithm>

#include "support/text.h"

namespace morvex {
namespace {

// The working copy of a source: at most 255 characters, tabs as blanks when
// the delimiter is a blank.
std::string WorkingCopy(std::string_view source, char delimiter) {
  std::string copy = ShortString(source);
  // Only with a blank delimiter, so a tab inside a field cut at another delimiter stays in the
  // token.
  if (delimiter == ' ') std::replace(copy.begin(), copy.end(), '\t', ' ');
  return copy;
}

void SplitAtDelimiter(const std::string& copy, char delimiter, std::string* token,
                      std::string* remainder) {
  const std::size_t p = copy.find(delimiter);
  if (p == std::string::npos) {
    *token = TrimBlanks(copy);
    remainder->clear();
    return;
  }
  // The 240-character cap applies before trimming, so blanks right after the delimiter count
  // toward it.
  std::string rest = TrimBlanks(std::string_view(copy).substr(p + 1, kTokenRemainderMax));
  *token = TrimBlanks(std::string_view(copy).substr(0, p));
  *remainder = std::move(rest);
}

}  // namespace

void NextToken(std::string_view source, char delimiter, std::string* token,
               std::string* remainder) {
  SplitAtDelimiter(WorkingCopy(source, delimiter), delimiter, token, remainder);
}

std::string NextToken(std::string* line, char delimiter) {
  std::string token;
  NextToken(*line, delimiter, &token, line);
  return token;
}

void NextQuotedToken(std::string_view source, char delimiter, std::string* token,
                     std::string* remainder) {
  const std::string copy = WorkingCopy(source, delimiter);
  // Requiring more than one character makes a lone '"' an ordinary token.
  if (copy.size() <= 1 || copy.front() != '"') {
    SplitAtDelimiter(copy, delimiter, token, remainder);
    return;
  }
  const std::string_view inner = std::string_view(copy).substr(1);
  const std::size_t close = inner.find('"');
  if (close == std::string_view::npos) {
    *token = std::string(inner);
    remainder->clear();
    return;
  }
  std::string_view after = inner.substr(close + 1);
  const std::size_t d = after.find(delimiter);
  // Without a delimiter after the closing quote, `after` is kept whole: '"abc"xyz' gives token
  // "abc" and remainder "xyz".
  if (d != std::string_view::npos) after.remove_prefix(d + 1);
  std::string rest = TrimBlanks(after);
  *token = std::string(inner.substr(0, close));
  *remainder = std::move(rest);
}

std::string NextQuotedToken(std::string* line, char delimiter) {
  std::string token;
  NextQuotedToken(*line, delimiter, &token, line);
  return token;
}

std::string NextBufferToken(std::string* buffer, char delimiter) {
  const std::size_t nul = buffer->find('\0');
  // Cutting at the NUL first keeps bytes after it out of both the search and the token.
  if (nul != std::string::npos) buffer->resize(nul);
  const std::ptrdiff_t k = FindByte(buffer->data(), buffer->size(), delimiter);
  std::string token;
  if (k >= 0) {
    const std::size_t at = static_cast<std::size_t>(k);
    token = buffer->substr(0, std::min(at, kShortStringMax));
    // Erasing up to at + 1 removes the delimiter and, for a delimiter past position 255, the bytes
    // the token did not keep.
    buffer->erase(0, at + 1);
  } else {
    const std::size_t taken = std::min(buffer->size(), kShortStringMax);
    token = buffer->substr(0, taken);
    buffer->erase(0, taken);
  }
  return TrimBlanks(token);
}

StringCollection WrapText(std::string_view text, int width) {
  StringCollection lines(8, 8);
  const std::size_t w = width < 1 ? 1 : static_cast<std::size_t>(width);
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t i = w;  // length of the line, i.e. 1-based position of its last character
    if (i < rest.size()) {
      while (i >= 1 && rest[i - 1] != ' ') --i;
      // Width 10 on "hello world foo": i falls from 10 to 6, where rest[5] is a blank, so the line
      // is "hello "; i ends at 0 (no blank) or 1 (blank first) only when no usable blank exists,
      // and the line is then cut hard.
      if (i < 2) i = w;
    }
    lines.AddStr(rest.substr(0, i));
    // The min guards the last line, where i (the width) can exceed what is left.
    rest = TrimBlanksView(rest.substr(std::min(i, rest.size())));
  }
  return lines;
}

}  // namespace morvex
