/*
 * Handles code page 850 text with two compile-time tables: kFold, built by MakeFoldTable and
 * copied entry by entry into the exported kCp850Fold, and kHigh, the Unicode values of the bytes
 * 128 to 255. Case-insensitive comparison goes through the folding table. Conversion to UTF-8 maps
 * each byte through kHigh and AppendUtf8; conversion back decodes UTF-8 with DecodeUtf8 and
 * searches kHigh linearly. ValidUtf8 uses the same decoder to pass well-formed characters through
 * unchanged.
 */
#include "platform/code_page.h"

#include <array>

namespace morvex::platform {
namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> t{};
  // The table starts as the identity, so every byte not set below folds to itself, digits and
  // punctuation included.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  // ASCII lower case maps to upper case; upper case already maps to itself.
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
  for (int c : {129, 150, 151, 154, 163}) t[c] = 'U';
  for (int c : {130, 136, 137, 138, 144}) t[c] = 'E';
  for (int c : {131, 132, 133, 134, 142, 143, 160, 166}) t[c] = 'A';
  t[135] = 'C';
  for (int c : {139, 140, 141, 161}) t[c] = 'I';
  // This byte folds to another non-ASCII byte rather than to an ASCII letter.
  t[145] = 146;
  for (int c : {147, 148, 149, 153, 162, 167}) t[c] = 'O';
  t[152] = 'Y';
  t[164] = 'N';
  t[165] = 'N';
  return t;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// Unicode code points of the bytes 128..255 of code page 850.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Emits one, two or three bytes. Every caller in this file passes a value below 0x10000 (a byte,
// or a char16_t from kHigh), so no four-byte form is needed. E.g. 0xE9 gives 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Linear search over the 128 high entries. Returns -1 for a code point that no byte maps to.
int UnicodeToCp850(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int i = 0; i < 128; ++i) {
    if (kHigh[i] == cp) return 128 + i;
  }
  return -1;
}

}  // namespace

// The exported table is a plain array so that other files can declare it extern. The macros expand
// to kFold[0] through kFold[255], 64 entries per R64.
const unsigned char kCp850Fold[256] = {
#define F(i) kFold[i]
#define R8(i) F(i), F(i + 1), F(i + 2), F(i + 3), F(i + 4), F(i + 5), F(i + 6), F(i + 7)
#define R64(i) R8(i), R8(i + 8), R8(i + 16), R8(i + 24), R8(i + 32), R8(i + 40), R8(i + 48), R8(i + 56)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R8
#undef F
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (kCp850Fold[static_cast<unsigned char>(a[i])] !=
        kCp850Fold[static_cast<unsigned char>(b[i])]) {
      return false;
    }
  }
  return true;
}

// Bytes below 128 are their own code point; the others index kHigh at c - 128.
char32_t Cp850ToUnicode(unsigned char c) { return c < 128 ? c : kHigh[c - 128]; }

std::string Cp850ToUtf8(std::string_view text) {
  std::string out;
  // An eighth is reserved on top, because each high byte grows to two or three bytes in UTF-8.
  out.reserve(text.size() + text.size() / 8);
  for (unsigned char c : text) AppendUtf8(Cp850ToUnicode(c), &out);
  return out;
}

namespace {

// Walks UTF-8 text: calls emit(code_point, bytes) for every well-formed
// character and emit(kMalformed, byte) for every byte that starts none.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// The lead byte gives the length and its payload bits, and each continuation byte must match
// 10xxxxxx and adds six bits. kMalformed lies above any value four bytes can build (at most
// 0x1FFFFF), so it cannot collide with a decoded character. A broken sequence reports only its
// lead byte and resumes at the next byte, so its stray continuation bytes are then reported one by
// one.
template <typename Emit>
void DecodeUtf8(std::string_view text, Emit emit) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      emit(kMalformed, text.substr(i, 1));
      ++i;
      continue;
    }
    // The length is checked before the loop reads text[i + k], so a sequence cut off by the end of
    // the text counts as malformed and nothing is read past the end.
    bool ok = i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      emit(kMalformed, text.substr(i, 1));
      ++i;
      continue;
    }
    emit(cp, text.substr(i, len));
    i += len;
  }
}

}  // namespace

std::string Utf8ToCp850(std::string_view text, int* unmapped) {
  std::string out;
  int bad = 0;
  DecodeUtf8(text, [&](char32_t cp, std::string_view) {
    // kMalformed is tested first so that it never reaches the table search.
    const int b = cp == kMalformed ? -1 : UnicodeToCp850(cp);
    if (b < 0) {
      ++bad;
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(b));
    }
  });
  if (unmapped) *unmapped = bad;
  return out;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // Each Latin-1 byte equals its Unicode code point, so it goes straight to AppendUtf8.
  for (unsigned char c : text) AppendUtf8(c, &out);
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  DecodeUtf8(text, [&](char32_t cp, std::string_view bytes) {
    if (cp == kMalformed) {
      out.push_back('?');
    } else {
      // The original bytes are appended rather than cp re-encoded, so well-formed input is kept
      // byte for byte.
      out += bytes;
    }
  });
  return out;
}

}  // namespace morvex::platform
