// The MIME pieces of an Internet message that the gateway reads and writes
// (RFC 2045 and RFC 2047): the Content-Type field, the quoted-printable and
// base64 transfer encodings, and encoded words in header values.
#ifndef MORVEX_SOUP_MIME_TEXT_H_
#define MORVEX_SOUP_MIME_TEXT_H_

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace morvex {

// What a Content-Type value says.
struct ContentType {
  std::string media_type;  // "text/plain", lower case; empty when not given
  std::string charset;     // the charset parameter as given; empty when none
};

// Parses "text/plain; format=flowed; charset=\"UTF-8\"". A missing or
// damaged part is empty.
ContentType ParseContentType(std::string_view value);

// The bytes a quoted-printable text stands for. Lines end in LF; a line
// ending in "=" continues on the next; the blanks that end a line are not
// text. A "=" not followed by two hexadecimal digits stays as it is.
std::string DecodeQuotedPrintable(std::string_view text);

// The bytes a base64 text stands for; characters outside the base64
// alphabet (line ends) are skipped, and decoding stops at the first "=".
std::string DecodeBase64(std::string_view text);

// `value` with every RFC 2047 encoded word ("=?UTF-8?Q?K=C3=A4se?=") decoded
// and converted into the character set `to` (an iconv name), and the white
// space between two encoded words dropped. False, with *out unspecified,
// when a word is damaged, names a character set iconv does not know, or holds
// a character that `to` cannot hold. A value without encoded words comes
// back as it is.
bool DecodeEncodedWords(std::string_view value, const std::string& to, std::string* out);

// A UTF-8 header value ready to be written: unchanged when it is ASCII;
// otherwise every run of words that hold other characters is written as
// encoded words ("=?UTF-8?Q?...?="; none longer than 75 characters, no
// character split between two), keeping the parentheses, quotes and commas
// around them outside, so that an address such as "user@host (Jörg)"
// stays an address.
std::string EncodeHeaderValue(std::string_view utf8);

// `text` converted into UTF-8 from `charset`, an iconv name that
// IconvNameOfChrs gives: UTF-8 (left as it is) or a character set of one
// byte per character that keeps ASCII. A byte the character set does not
// define becomes "?". Works from a table of the 128 upper bytes, made once
// per character set. AppendUtf8 appends it to *out.
std::string SingleByteToUtf8(const std::string& charset, std::string_view text);
void AppendUtf8(const std::string& charset, std::string_view text, std::string* out);

// A converter from `from` into `to` (iconv names), made once per pair and
// kept for the rest of the run: opening iconv costs more than most
// conversions.
const platform::CharsetConverter& CachedConverter(const std::string& from, const std::string& to);

}  // namespace morvex

#endif  // MORVEX_SOUP_MIME_TEXT_H_
