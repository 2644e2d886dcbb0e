// Short strings and the small text routines every component uses.
//
// Every text of the program is a byte string in code page 850 held in a
// std::string. A "short string" holds at most 255 characters: texts that
// come from outside are cut to that length where they are stored, and
// appending beyond it keeps the first 255 characters. An "optional string"
// is simply a std::string: the empty text stands for "absent".
//
// Case-insensitive work always goes through the code page 850 folding table
// (platform/code_page.h), which upper-cases letters and strips accents
// (é -> E, ü -> U), one table lookup per character.
#ifndef MORVEX_SUPPORT_TEXT_H_
#define MORVEX_SUPPORT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvex {

inline constexpr std::size_t kShortStringMax = 255;

// The first `max` characters of `text` (all of it when shorter).
std::string ShortString(std::string_view text, std::size_t max = kShortStringMax);

// Appends `tail` to *text, keeping at most `max` characters in all.
void AppendShort(std::string* text, std::string_view tail, std::size_t max = kShortStringMax);

// The character through the folding table.
char UpperChar(char c);

// Every character through the folding table.
std::string UpperCase(std::string_view text);

// Compares after folding, byte by byte as unsigned values over the shorter
// length; the first difference decides, otherwise the shorter text is smaller
// (so the empty text sorts before any other). Returns -1, 0 or 1.
int CompareNoCase(std::string_view a, std::string_view b);

// Removes every character with code 32 or less at the end, then at the start.
std::string TrimBlanks(std::string_view text);
// The same without a copy: the part of `text` that TrimBlanks would keep.
std::string_view TrimBlanksView(std::string_view text);

// Decimal, with a minus sign when negative, no leading zeros or blanks.
std::string IntToStr(int32_t value);

// Reads a whole text as a number: blanks (codes 32 and below) around it are
// ignored, an optional minus sign, then decimal digits, or hexadecimal digits
// after a leading '$'. A decimal number must lie in the 32-bit signed range; a
// hexadecimal one may have up to 8 digits and is taken as the 32-bit pattern
// ($FFFFFFFF is -1). Returns false, leaving *value unchanged, when the text is
// not entirely such a number.
bool StrToInt(std::string_view text, int32_t* value);

// Full-width lower-case hexadecimal, most significant digit first:
// HexLong(255) is "000000ff".
std::string HexByte(uint8_t value);
std::string HexWord(uint16_t value);
std::string HexLong(uint32_t value);

// The first min(length, 255) bytes of the buffer, cut at the first NUL.
std::string BufferToStr(const char* buffer, std::size_t length);

// Zero-based position of the first `byte` in the first `length` bytes of the
// buffer; -1 if there is none (always when length is 0).
std::ptrdiff_t FindByte(const char* buffer, std::size_t length, char byte);

// The characters of a NUL-terminated text, at most 255 of them.
std::string StrFromC(const char* text);

// Blanks appended until the length reaches `width` (at most 255); a text
// that is already as long is returned unchanged.
std::string PadRight(std::string_view text, int width);
// The same with the blanks put in front.
std::string PadLeft(std::string_view text, int width);

// IntToStr(value) with '0' characters put in front until the length reaches
// `width`. For a negative number the zeros come before the minus sign
// (ZeroPad(-5, 4) is "00-5"); the callers pad only counts, dates and times.
std::string ZeroPad(int32_t value, int width);

// A path cut into its three parts, which put together give the path again.
struct PathParts {
  std::string directory;  // up to and including the last '/', or empty
  std::string name;       // between the directory and the extension
  std::string extension;  // from the last dot of the remaining name on, or empty
};

// Splits a path; '/' is the only directory separator.
PathParts SplitPath(std::string_view path);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_TEXT_H_
