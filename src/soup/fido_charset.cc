#include "soup/fido_charset.h"

#include "support/text.h"

namespace morvex {
namespace {

struct CharsetNames {
  std::string_view mime;   // the MIME name (aliases have rows of their own)
  std::string_view chrs;   // the CHRS value
  std::string_view iconv;  // the name iconv knows
};

constexpr CharsetNames kCharsets[] = {
    {"utf-8", "UTF-8 4", "UTF-8"},
    {"us-ascii", "LATIN-1 2", "ISO-8859-1"},
    {"iso-8859-1", "LATIN-1 2", "ISO-8859-1"},
    {"latin1", "LATIN-1 2", "ISO-8859-1"},
    {"windows-1252", "LATIN-1 2", "ISO-8859-1"},
    {"iso-8859-2", "LATIN-2 2", "ISO-8859-2"},
    {"iso-8859-15", "LATIN-9 2", "ISO-8859-15"},
    {"koi8-r", "KOI8-R 2", "KOI8-R"},
    {"koi8-u", "KOI8-U 2", "KOI8-U"},
    {"ibm866", "CP866 2", "CP866"},
    {"cp866", "CP866 2", "CP866"},
    {"ibm437", "CP437 2", "CP437"},
    {"cp437", "CP437 2", "CP437"},
    {"ibm850", "CP850 2", "CP850"},
    {"cp850", "CP850 2", "CP850"},
    {"ibm852", "CP852 2", "CP852"},
    {"cp852", "CP852 2", "CP852"},
    {"windows-1250", "CP1250 2", "CP1250"},
    {"windows-1251", "CP1251 2", "CP1251"},
};

// CHRS names that no MIME row above gives, and their iconv names.
constexpr CharsetNames kOtherChrs[] = {
    {"", "IBMPC", "CP437"},
    {"", "ASCII", "ISO-8859-1"},
    {"", "CP1252", "CP1252"},
};

// The first word of a CHRS value: its character set.
std::string_view ChrsName(std::string_view chrs) {
  chrs = TrimBlanksView(chrs);
  return chrs.substr(0, chrs.find(' '));
}

}  // namespace

std::string ChrsOfMimeCharset(std::string_view mime_name) {
  for (const CharsetNames& names : kCharsets) {
    if (CompareNoCase(names.mime, mime_name) == 0) return std::string(names.chrs);
  }
  return std::string();
}

std::string IconvNameOfChrs(std::string_view chrs_value) {
  const std::string_view name = ChrsName(chrs_value);
  for (const CharsetNames& names : kCharsets) {
    if (CompareNoCase(ChrsName(names.chrs), name) == 0) return std::string(names.iconv);
  }
  for (const CharsetNames& names : kOtherChrs) {
    if (CompareNoCase(names.chrs, name) == 0) return std::string(names.iconv);
  }
  return "CP850";
}

}  // namespace morvex
