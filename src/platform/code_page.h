// Code page 850, the character set of every text Morvex handles: message
// bases, file lists, SOUP packets, the configuration and the language files.
//
// Two fixed tables live here because both the platform layer (matching file
// names without regard to case) and the support library (every case-insensitive
// comparison of the program) need them:
//  - the upper-case folding table, which also strips accents (é -> E);
//  - the mapping of code page 850 to Unicode, used to show texts on a UTF-8
//    console or log and to compile the UTF-8 language sources.
#ifndef MORVEX_PLATFORM_CODE_PAGE_H_
#define MORVEX_PLATFORM_CODE_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace morvex::platform {

// The folding table: kCp850Fold[c] is the upper-case, unaccented form of c.
extern const unsigned char kCp850Fold[256];

inline unsigned char FoldChar(unsigned char c) { return kCp850Fold[c]; }

// True when the two names are equal after folding every byte.
bool EqualNoCase(std::string_view a, std::string_view b);

// Unicode code point of a code page 850 byte (bytes below 128 map to themselves).
char32_t Cp850ToUnicode(unsigned char c);

// Converts code page 850 bytes to UTF-8.
std::string Cp850ToUtf8(std::string_view text);

// Converts UTF-8 text to code page 850. Characters that code page 850 cannot
// show become '?'; *unmapped (if given) counts them. Malformed UTF-8 bytes are
// counted too and become '?'.
std::string Utf8ToCp850(std::string_view text, int* unmapped = nullptr);

// Converts Latin-1 (ISO 8859-1) bytes to UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// UTF-8 text as it is, except that every byte that begins no well-formed
// character becomes '?': text declared UTF-8 made safe to show.
std::string ValidUtf8(std::string_view text);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_CODE_PAGE_H_
