/*
 * Implements the short-string helpers: cutting and appending within a length cap, case folding
 * through the code page table, blank trimming, decimal and '$'-hexadecimal number reading,
 * fixed-width hexadecimal output, padding and path splitting. TrimBlanksView returns a view into
 * the caller's text, and TrimBlanks and StrToInt build on it. The other helpers return new
 * strings. The raw-buffer readers stop at kShortStringMax bytes as well as at a NUL, and the
 * padding helpers cap the target width at the same length.
 */
#include "support/text.h"

#include <cstring>

#include "platform/code_page.h"

namespace morvex {
namespace {

// Indexed by one nibble, 0 to 15, so every digit comes out lower-case.
constexpr char kHexDigits[] = "0123456789abcdef";

// The comparison is made as unsigned so bytes 128 to 255 (accented letters in the code page) are
// not blanks; as signed chars they would be negative and pass the test.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Fills positions from the right, one nibble per position, and drops any nibbles beyond `digits`:
// Hex(0x1AB, 2) writes 'b', then 'a', giving "ab".
std::string Hex(uint32_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
    value >>= 4;
  }
  return out;
}

// The -1 for a non-hex character is what makes StrToInt reject the whole text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ShortString(std::string_view text, std::size_t max) {
  return std::string(text.substr(0, max));
}

void AppendShort(std::string* text, std::string_view tail, std::size_t max) {
  // The early return guarantees that max - text->size() below cannot wrap around; a text already
  // at or over max is left as it is.
  if (text->size() >= max) return;
  text->append(tail.substr(0, max - text->size()));
}

char UpperChar(char c) {
  // The cast through unsigned char makes bytes above 127 arrive as 128 to 255 rather than as
  // negative values.
  return static_cast<char>(platform::FoldChar(static_cast<unsigned char>(c)));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Both bytes are indexed as unsigned, so the order follows the folded codes, not signed char
    // values.
    const unsigned char x = platform::kCp850Fold[static_cast<unsigned char>(a[i])];
    const unsigned char y = platform::kCp850Fold[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  // Equal over the shorter length, so the shorter one is a prefix: "AB" against "abc" gives -1.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

// Trimming the end first lets the start scan stop at `end`, so an all-blank text gives end 0 and
// an empty view without scanning twice.
std::string_view TrimBlanksView(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

std::string IntToStr(int32_t value) { return std::to_string(value); }

bool StrToInt(std::string_view text, int32_t* value) {
  std::string_view s = TrimBlanksView(text);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (!s.empty() && s.front() == '$') {
    s.remove_prefix(1);
    // At most 8 digits fit 32 bits, so `bits` can never overflow; "$" or "-$" alone is rejected.
    if (s.empty() || s.size() > 8) return false;
    uint32_t bits = 0;
    for (char c : s) {
      const int digit = HexValue(c);
      if (digit < 0) return false;
      bits = (bits << 4) | static_cast<uint32_t>(digit);
    }
    // A minus negates the pattern modulo 2^32: "-$1" gives 0xFFFFFFFF, which reads as -1, and
    // "-$FFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    *value = static_cast<int32_t>(bits);
    return true;
  }
  if (s.empty()) return false;
  // The negative limit is one larger so that "-2147483648" is accepted while "2147483648" fails.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Checking after every digit keeps magnitude at most limit*10+9 (about 2.1e10), well inside
    // int64, however many digits follow.
    if (magnitude > limit) return false;
  }
  *value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

std::string HexByte(uint8_t value) { return Hex(value, 2); }
std::string HexWord(uint16_t value) { return Hex(value, 4); }
std::string HexLong(uint32_t value) { return Hex(value, 8); }

std::string BufferToStr(const char* buffer, std::size_t length) {
  // Capping before memchr keeps the search within the 255 bytes that can be kept.
  if (length > kShortStringMax) length = kShortStringMax;
  const void* nul = length == 0 ? nullptr : std::memchr(buffer, '\0', length);
  if (nul != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer);
  return std::string(buffer, length);
}

std::ptrdiff_t FindByte(const char* buffer, std::size_t length, char byte) {
  if (length == 0) return -1;
  const void* found = std::memchr(buffer, static_cast<unsigned char>(byte), length);
  return found == nullptr ? -1 : static_cast<const char*>(found) - buffer;
}

// The text needs either a NUL or at least 255 readable bytes, because the scan stops only at one
// of the two.
std::string StrFromC(const char* text) {
  std::size_t length = 0;
  while (length < kShortStringMax && text[length] != '\0') ++length;
  return std::string(text, length);
}

std::string PadRight(std::string_view text, int width) {
  std::string out(text);
  // A negative width becomes 0, so nothing is added, and a text longer than the width is returned
  // whole, never cut.
  const std::size_t target = width < 0 ? 0 : static_cast<std::size_t>(width);
  const std::size_t capped = target > kShortStringMax ? kShortStringMax : target;
  if (out.size() < capped) out.append(capped - out.size(), ' ');
  return out;
}

std::string PadLeft(std::string_view text, int width) {
  const std::size_t target = width < 0 ? 0 : static_cast<std::size_t>(width);
  const std::size_t capped = target > kShortStringMax ? kShortStringMax : target;
  std::string out;
  if (text.size() < capped) out.assign(capped - text.size(), ' ');
  out += text;
  return out;
}

std::string ZeroPad(int32_t value, int width) {
  std::string digits = IntToStr(value);
  if (width > 0 && digits.size() < static_cast<std::size_t>(width)) {
    // ZeroPad(7, 3): "7" is one character short of 3 by two, so two zeros go in front, giving
    // "007".
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return digits;
}

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  // Example "dir/sub/file.tar.gz": directory "dir/sub/", then the dot is searched only in
  // "file.tar.gz", giving name "file.tar" and extension ".gz"; a dot in the directory, as in
  // "a.b/c", gives no extension.
  const std::size_t slash = path.rfind('/');
  std::string_view rest = path;
  if (slash != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, slash + 1));
    rest = path.substr(slash + 1);
  }
  const std::size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    parts.extension = std::string(rest.substr(dot));
    rest = rest.substr(0, dot);
  }
  parts.name = std::string(rest);
  return parts;
}

}  // namespace morvex
