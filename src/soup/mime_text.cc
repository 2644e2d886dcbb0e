/*
 * Handles the MIME side of imported articles: it reads the charset from a Content-Type value,
 * decodes quoted-printable and base64 bodies, decodes RFC 2047 encoded words into a target
 * character set, and writes UTF-8 header values back as "Q" encoded words. Conversion between
 * character sets goes through CachedConverter. Its map keeps one converter per lowercased pair of
 * names, and that converter is built on first use and kept for the life of the process. AppendUtf8
 * builds on it with a second static map, which holds a 128-entry byte table per single-byte
 * charset.
 */
#include "soup/mime_text.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "support/text.h"

namespace morvex {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;
// An encoded word is at most 75 characters long (RFC 2047).
constexpr std::size_t kMaxEncodedWord = 75;
// Every encoded word written is UTF-8 in the "Q" encoding, so 75 - 10 - 2 = 63 characters are left
// for its encoded text.
constexpr std::string_view kUtf8WordStart = "=?UTF-8?Q?";
constexpr std::string_view kWordEnd = "?=";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// A result of -1 makes callers copy an "=" sequence literally instead of decoding it.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Characters outside the alphabet give -1, and DecodeBase64 skips them, so line breaks inside a
// body do no harm.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Only ASCII letters change; the result serves as a cache key, so "UTF-8" and "utf-8" share one
// entry.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The "Q" encoding of RFC 2047: "_" for a blank, "=XX" for a byte.
std::string DecodeQ(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // An "=" without two hex digits after it is copied as it stands.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      out += ' ';
    } else if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The encoded word that `value` begins with; false when it does not begin
// with a well-formed one. *length receives its length, *text the bytes it
// stands for, *charset their character set.
bool ParseEncodedWord(std::string_view value, std::size_t* length, std::string* charset,
                      std::string* text) {
  if (!value.starts_with("=?")) return false;
  const std::size_t charset_end = value.find('?', 2);
  // After the charset there must be a one-letter encoding and then "?". In "=?utf-8?q?a_b?="
  // charset_end is 7, value[9] is '?', the end is found at 13, the encoded text is "a_b" and the
  // length is 15.
  if (charset_end == kNpos || charset_end + 2 >= value.size() || value[charset_end + 2] != '?') {
    return false;
  }
  const std::size_t end = value.find(kWordEnd, charset_end + 3);
  if (end == kNpos) return false;
  std::string_view name = value.substr(2, charset_end - 2);
  // "utf-8*en" names the charset "utf-8".
  name = name.substr(0, name.find('*'));  // RFC 2231 language
  const char encoding = value[charset_end + 1];
  const std::string_view encoded = value.substr(charset_end + 3, end - charset_end - 3);
  // An encoded word may not contain white space, so a blank inside rejects the whole candidate.
  if (name.empty() || encoded.find_first_of(" \t") != kNpos) return false;
  if (encoding == 'Q' || encoding == 'q') {
    *text = DecodeQ(encoded);
  } else if (encoding == 'B' || encoding == 'b') {
    *text = DecodeBase64(encoded);
  } else {
    // On failure, *charset and *length are left unchanged.
    return false;
  }
  *charset = std::string(name);
  *length = end + kWordEnd.size();
  return true;
}

// Whether the byte may stand as itself in a "Q" encoded word of a phrase.
bool IsPlainInWord(unsigned char c) {
  // Any byte outside this set becomes =XX, including '=', '?', '_' and every byte of 128 or more.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

// The "Q" form of one UTF-8 character (or ASCII byte).
std::string QCharacter(std::string_view character) {
  // A lone blank becomes "_", and "é" (bytes C3 A9) becomes "=C3=A9".
  if (character == " ") return "_";
  std::string out;
  for (char c : character) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlainInWord(byte)) {
      out += c;
    } else {
      out += '=';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    }
  }
  return out;
}

// The length of the UTF-8 character that begins at text[i] (1 for a byte
// that begins none).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // A continuation byte counts as a character of its own. The length is clamped at the end of the
  // text, so a cut sequence never reads past it.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - i);
}

// `text` as encoded words separated by blanks.
std::string EncodeWords(std::string_view text) {
  const std::size_t room = kMaxEncodedWord - kUtf8WordStart.size() - kWordEnd.size();
  std::string out;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    const std::string q = QCharacter(text.substr(i, length));
    // The Q form of a character is never split. When it would overflow the 63 characters, the word
    // is closed and a new one is started after a blank.
    if (word.size() + q.size() > room) {
      out += std::string(kUtf8WordStart) + word + std::string(kWordEnd) + ' ';
      word.clear();
    }
    word += q;
    i += length;
  }
  return out + std::string(kUtf8WordStart) + word + std::string(kWordEnd);
}

bool HasNonAscii(std::string_view text) {
  // The bytes are ORed together and only the high bit is tested.
  unsigned char bits = 0;  // without an early exit: vectorised
  for (char c : text) bits |= static_cast<unsigned char>(c);
  return (bits & 0x80) != 0;
}

}  // namespace

// The media type is the lowercased text before the first ';'. Among the parameters only charset is
// kept, and the last one wins. Its quotes are stripped only when both ends have one. "Text/Plain;
// charset=\"ISO-8859-1\"" gives "text/plain" and "ISO-8859-1".
ContentType ParseContentType(std::string_view value) {
  ContentType type;
  std::size_t semicolon = value.find(';');
  type.media_type = LowerAscii(TrimBlanksView(value.substr(0, semicolon)));
  while (semicolon != kNpos) {
    const std::size_t start = semicolon + 1;
    semicolon = value.find(';', start);
    const std::string_view parameter =
        value.substr(start, semicolon == kNpos ? kNpos : semicolon - start);
    const std::size_t equals = parameter.find('=');
    if (equals == kNpos) continue;
    if (CompareNoCase(TrimBlanksView(parameter.substr(0, equals)), "charset") != 0) continue;
    std::string_view charset = TrimBlanksView(parameter.substr(equals + 1));
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
      charset = charset.substr(1, charset.size() - 2);
    }
    type.charset = std::string(charset);
  }
  return type;
}

// The text is taken line by line at each LF. A line ending in '=' is a soft break and joins the
// next line with no LF. The output lines end in LF only, and a last line without LF gets none.
std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool line_ends = end != kNpos;
    if (!line_ends) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    bool soft_break = false;
    if (line.ends_with('=')) {
      soft_break = true;
      line.remove_suffix(1);
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '=' && i + 2 < line.size() && HexValue(line[i + 1]) >= 0 &&
          HexValue(line[i + 2]) >= 0) {
        out += static_cast<char>(HexValue(line[i + 1]) * 16 + HexValue(line[i + 2]));
        i += 2;
      } else {
        out += line[i];
      }
    }
    if (line_ends && !soft_break) out += '\n';
    start = end + 1;
  }
  return out;
}

// Decoding stops at the first '='. Each byte is emitted once 8 bits are held, so fewer than 8 bits
// stay pending and the uint32 never needs more than 13. "TWE=" gives 0x4D and then 0x61, that is
// "Ma".
std::string DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int bit_count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int value = Base64Value(c);
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out += static_cast<char>((bits >> bit_count) & 0xFF);
    }
  }
  return out;
}

// White space between two encoded words is dropped, while white space around plain text is kept.
// "=?utf-8?q?a?= =?utf-8?q?b?= c" gives "ab c". The result is false as soon as one word cannot be
// converted, and *out then holds only part of the value.
bool DecodeEncodedWords(std::string_view value, const std::string& to, std::string* out) {
  out->clear();
  std::size_t pending_blanks = 0;  // white space after an encoded word
  bool after_word = false;
  std::size_t i = 0;
  while (i < value.size()) {
    std::size_t length = 0;
    std::string charset;
    std::string bytes;
    if (ParseEncodedWord(value.substr(i), &length, &charset, &bytes)) {
      std::string converted;
      if (!CachedConverter(charset, to).Convert(bytes, &converted)) return false;
      if (!after_word) out->append(value.substr(i - pending_blanks, pending_blanks));
      out->append(converted);
      pending_blanks = 0;
      after_word = true;
      i += length;
      continue;
    }
    if (IsBlank(value[i])) {
      ++pending_blanks;
      ++i;
      continue;
    }
    out->append(value.substr(i - pending_blanks, pending_blanks));
    pending_blanks = 0;
    after_word = false;
    // The search starts at i + 1, so an "=?" at i that did not parse is copied as plain text and
    // the loop still advances.
    const std::size_t next = value.find("=?", i + 1);
    const std::size_t blank = value.find_first_of(" \t", i);
    const std::size_t stop = std::min(next, blank);
    const std::size_t end = stop == kNpos ? value.size() : stop;
    out->append(value.substr(i, end - i));
    i = end;
  }
  // Blanks at the end of the value are kept.
  out->append(value.substr(value.size() - pending_blanks, pending_blanks));
  return true;
}

// A value that is pure ASCII comes back unchanged. Otherwise neighbouring words that need encoding
// are merged into one stretch. Inside it the blanks become "_", so decoders, which drop blanks
// between encoded words, still see them. Quotes, parentheses and a trailing comma stay outside.
// "\"Jörg Müller\" <a@b>" gives "\"=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?=\" <a@b>".
std::string EncodeHeaderValue(std::string_view utf8) {
  if (!HasNonAscii(utf8)) return std::string(utf8);
  // The words (split at blanks), each with what surrounds it outside an
  // encoded word: leading "(", '"', trailing ")", '"', ",".
  struct Word {
    std::size_t begin, core_begin, core_end, end;
    bool encode;
  };
  std::vector<Word> words;
  for (std::size_t i = 0; i < utf8.size();) {
    if (IsBlank(utf8[i])) {
      ++i;
      continue;
    }
    Word word;
    word.begin = i;
    word.end = utf8.find_first_of(" \t", i);
    if (word.end == kNpos) word.end = utf8.size();
    word.core_begin = word.begin;
    while (word.core_begin < word.end && (utf8[word.core_begin] == '(' || utf8[word.core_begin] == '"')) {
      ++word.core_begin;
    }
    word.core_end = word.end;
    while (word.core_end > word.core_begin &&
           (utf8[word.core_end - 1] == ')' || utf8[word.core_end - 1] == '"' ||
            utf8[word.core_end - 1] == ',')) {
      --word.core_end;
    }
    word.encode = HasNonAscii(utf8.substr(word.core_begin, word.core_end - word.core_begin));
    words.push_back(word);
    i = word.end;
  }
  std::string out;
  std::size_t copied = 0;  // utf8 up to here is in out
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (!words[w].encode) continue;
    std::size_t last = w;
    while (last + 1 < words.size() && words[last + 1].encode) ++last;
    // The text copied here runs from the last encoded stretch up to this word's core, and includes
    // the leading '(' or '"'.
    out.append(utf8.substr(copied, words[w].core_begin - copied));
    out += EncodeWords(utf8.substr(words[w].core_begin, words[last].core_end - words[w].core_begin));
    copied = words[last].core_end;
    w = last;
  }
  out.append(utf8.substr(copied));
  return out;
}

std::string SingleByteToUtf8(const std::string& charset, std::string_view text) {
  std::string out;
  AppendUtf8(charset, text, &out);
  return out;
}

void AppendUtf8(const std::string& charset, std::string_view text, std::string* out) {
  // ASCII text, and text already in UTF-8, is appended unchanged.
  if (!HasNonAscii(text) || CompareNoCase(charset, "UTF-8") == 0) {
    out->append(text);
    return;
  }
  using Table = std::vector<std::string>;  // the UTF-8 of bytes 128 to 255
  static std::map<std::string, Table> tables;
  // The table is built once per lowercased charset by converting each byte from 0x80 to 0xFF on
  // its own. A byte that cannot be converted maps to "?", so the table is never left empty.
  Table& table = tables[LowerAscii(charset)];
  if (table.empty()) {
    const platform::CharsetConverter& converter = CachedConverter(charset, "UTF-8");
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      std::string utf8;
      const char c = static_cast<char>(byte);
      table.push_back(converter.Convert(std::string_view(&c, 1), &utf8) ? utf8 : "?");
    }
  }
  // An extra eighth is reserved for the bytes that grow into several UTF-8 bytes.
  out->reserve(out->size() + text.size() + text.size() / 8);
  // ASCII runs are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) continue;
    out->append(text.substr(run, i - run));
    out->append(table[byte - 0x80]);
    run = i + 1;
  }
  out->append(text.substr(run));
}

// The key is the lowercased pair, but the converter is built with the spelling of the first call.
// The returned reference stays valid because map nodes never move and no entry is ever erased.
const platform::CharsetConverter& CachedConverter(const std::string& from, const std::string& to) {
  static std::map<std::pair<std::string, std::string>, std::unique_ptr<platform::CharsetConverter>>
      converters;
  auto& converter = converters[{LowerAscii(from), LowerAscii(to)}];
  if (converter == nullptr) converter = std::make_unique<platform::CharsetConverter>(from, to);
  return *converter;
}

}  // namespace morvex
