// The names one character set goes by on both sides of the gateway: the
// Internet's MIME charset names ("utf-8", "iso-8859-1") and FidoNet's CHRS
// kludge ("UTF-8 4", "LATIN-1 2"), with the name iconv knows it by.
#ifndef MORVEX_SOUP_FIDO_CHARSET_H_
#define MORVEX_SOUP_FIDO_CHARSET_H_

#include <string>
#include <string_view>

namespace morvex {

// The CHRS value ("UTF-8 4", "LATIN-1 2", "KOI8-R 2", "CP866 2") of the MIME
// charset `mime_name` (compared without regard to case); empty when FidoNet
// has no usual name for it. US-ASCII, ISO-8859-1 and windows-1252 are
// "LATIN-1 2".
std::string ChrsOfMimeCharset(std::string_view mime_name);

// The iconv name of the character set a CHRS kludge value names ("CP850 2"
// gives "CP850", "LATIN-1 2" "ISO-8859-1", "IBMPC 2" "CP437"); "CP850", the
// character set FidoNet editors write by default here, when the value is
// empty or names no character set this table knows.
std::string IconvNameOfChrs(std::string_view chrs_value);

}  // namespace morvex

#endif  // MORVEX_SOUP_FIDO_CHARSET_H_
