// Cutting lines into tokens: the basis of every line syntax (configuration,
// filter blocks, templates, file lists, SOUP files).
//
// NextToken and NextQuotedToken work like short strings: the source is taken
// up to its first 255 characters. With a blank as delimiter, tabs separate
// tokens like blanks. Both pieces are trimmed with TrimBlanks. A source that
// begins with the delimiter gives an empty token.
#ifndef MORVEX_SUPPORT_TOKENS_H_
#define MORVEX_SUPPORT_TOKENS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "support/collection.h"

namespace morvex {

// The most a token's remainder keeps: characters beyond it are dropped.
inline constexpr std::size_t kTokenRemainderMax = 240;

// Cuts the source at the first delimiter: *token is what lies before it,
// *remainder at most 240 characters after it (trimmed after the cut); no
// delimiter gives the whole source as token and an empty remainder.
// `remainder` may hold the text `source` views: the source is copied first.
void NextToken(std::string_view source, char delimiter, std::string* token, std::string* remainder);
// Takes the next token off *line, which becomes the remainder.
std::string NextToken(std::string* line, char delimiter);

// Like NextToken, except when the source (longer than one character) begins
// with a double quote: the token is then everything up to the next double
// quote, exactly as written (blanks kept). Without a closing quote the token
// is all the rest, untrimmed, and the remainder is empty. After the closing
// quote, everything up to and including the next delimiter is dropped (so
// characters glued to the quote are lost) and the rest, trimmed, is the
// remainder (up to 255 characters). A lone double quote is an ordinary token.
void NextQuotedToken(std::string_view source, char delimiter, std::string* token,
                     std::string* remainder);
std::string NextQuotedToken(std::string* line, char delimiter);

// For lines of any length (SOUP files). *buffer is taken up to its first NUL,
// if any. The token is the text before the first delimiter, of which at most
// 255 characters are kept, trimmed; *buffer becomes the text after the
// delimiter. Without a delimiter the token is the first 255 characters and
// *buffer keeps what follows them (empty for a text of 255 or fewer). When
// the delimiter lies beyond the 255th character, the characters between the
// two are dropped.
std::string NextBufferToken(std::string* buffer, char delimiter);

// Breaks a text into lines of at most `width` characters (width below 1 is
// taken as 1). A line ends at the last blank within the width, which stays
// at its end; when there is none after the first character the line is cut
// hard at the width. The rest is trimmed before the next line is taken.
StringCollection WrapText(std::string_view text, int width);

}  // namespace morvex

#endif  // MORVEX_SUPPORT_TOKENS_H_
