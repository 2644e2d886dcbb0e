// Small readers of the text the message's header fields are written in
// (addresses, dates, kludge values), shared by the message's sections.
#ifndef MORVEX_MSGBASE_HEADER_TEXT_H_
#define MORVEX_MSGBASE_HEADER_TEXT_H_

#include <cstdint>
#include <string_view>

namespace morvex::header_text {

// A 16-bit number written in decimal digits, with blanks around it; false
// for anything else and for values above 65535.
bool ReadNumber16(std::string_view piece, uint16_t* value);

// A 16-bit field read from a piece of text: 0 when it is not a number.
uint16_t ReadUnsigned16(std::string_view piece);

// The text before the first `delimiter` (all of it when there is none);
// *rest becomes what follows the delimiter ("" when there is none).
std::string_view CutAt(std::string_view text, char delimiter, std::string_view* rest);

// The next blank-separated word of *text; *text keeps what follows it.
std::string_view NextWord(std::string_view* text);

}  // namespace morvex::header_text

#endif  // MORVEX_MSGBASE_HEADER_TEXT_H_
