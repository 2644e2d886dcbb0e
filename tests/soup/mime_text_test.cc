/*
 * Checks the MIME text helpers: ParseContentType, quoted-printable and base64 decoding,
 * DecodeEncodedWords with a target charset, EncodeHeaderValue, and the mappings from MIME charset
 * names to FidoNet CHRS names and from CHRS names to iconv names. DecodeEncodedWords returns false
 * when the target charset cannot hold a decoded character or when the charset is unknown, and
 * these cases check its output only when it succeeds.
 */
#include "soup/mime_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soup/fido_charset.h"

namespace morvex {
namespace {

TEST(MimeTextTest, ContentTypeAndTransferEncodings) {
  struct TypeCase {
    std::string value, media_type, charset;
  };
  // The media type is lower-cased and trimmed. The charset parameter is found in any letter case,
  // loses its quotes and keeps the case of its value. A semicolon inside quotes does not end the
  // parameter, and no charset parameter gives an empty charset.
  const std::vector<TypeCase> types = {
      {"text/plain; charset=UTF-8", "text/plain", "UTF-8"},
      {" Text/Plain ; format=flowed; CHARSET=\"koi8-r\" ", "text/plain", "koi8-r"},
      {"multipart/mixed; boundary=\"a;b\"", "multipart/mixed", ""},
      {"", "", ""},
  };
  for (const TypeCase& c : types) {
    const ContentType type = ParseContentType(c.value);
    EXPECT_EQ(type.media_type, c.media_type) << c.value;
    EXPECT_EQ(type.charset, c.charset) << c.value;
  }
  // Blanks before a line end are dropped, and '=' at a line end, with LF or CR LF, joins the
  // lines. Hex digits may be lower case, and a malformed "=XY" is kept as written.
  EXPECT_EQ(DecodeQuotedPrintable("K=C3=A4se   \nsoft=\nbreak=\r\n =3d=3D =XY end=\nlast"),
            "K\xC3\xA4se\nsoftbreak == =XY endlast");
  EXPECT_EQ(DecodeBase64("S8Okc2Ug\r\naXN0IGd1dA==\n"), "K\xC3\xA4se ist gut");
  // Line breaks inside base64 are skipped, and input without '=' padding still decodes.
  EXPECT_EQ(DecodeBase64("YQ"), "a");
}

TEST(MimeTextTest, EncodedWordsAreDecodedWhenTheTargetCanHoldThem) {
  struct Case {
    std::string value;
    std::string to;
    bool ok;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"plain text", "UTF-8", true, "plain text"},
      {"=?UTF-8?Q?K=C3=A4se_und_Brot?=", "UTF-8", true, "K\xC3\xA4se und Brot"},
      {"=?utf-8?b?S8Okc2U=?=", "ISO-8859-1", true, "K\xE4se"},
      // The blanks between two encoded words go, the others stay.
      {"Re: =?ISO-8859-1?Q?a=E4?=  =?ISO-8859-1?Q?b?= c", "UTF-8", true, "Re: a\xC3\xA4" "b c"},
      {"=?KOI8-R?B?8NLJ18XU?= (x)", "UTF-8", true, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 (x)"},
      {"not =?an encoded word", "UTF-8", true, "not =?an encoded word"},
      {"=?UTF-8?X?abc?=", "UTF-8", true, "=?UTF-8?X?abc?="},
      // A character Latin-1 cannot hold, a character set iconv does not know.
      {"=?UTF-8?Q?=E2=82=AC?=", "ISO-8859-1", false, ""},
      {"=?NO-SUCH-SET?Q?a?=", "UTF-8", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(DecodeEncodedWords(c.value, c.to, &out), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(out, c.decoded) << c.value;
    }
  }
}

TEST(MimeTextTest, HeaderValuesWithOtherThanAsciiBecomeEncodedWords) {
  struct Case {
    std::string value, encoded;
  };
  const std::vector<Case> cases = {
      {"Plain subject", "Plain subject"},
      {"Re: K\xC3\xA4se", "Re: =?UTF-8?Q?K=C3=A4se?="},
      {"gate@bbs.example.org (J\xC3\xB6rg M\xC3\xBCller)",
       "gate@bbs.example.org (=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?=)"},
      {"\"Fran\xC3\xA7ois\" <f@x>, b@y", "\"=?UTF-8?Q?Fran=C3=A7ois?=\" <f@x>, b@y"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeHeaderValue(c.value), c.encoded) << c.value;

  // A long value: words of at most 75 characters, no character split, and
  // decoding gives the text back.
  std::string long_value;
  // Each repetition is 6 bytes, so the value is 243 bytes, far more than one 75-character encoded
  // word can carry.
  for (int i = 0; i < 40; ++i) long_value += "\xC3\xA9t\xC3\xA9 ";
  long_value += "fin";
  const std::string encoded = EncodeHeaderValue(long_value);
  std::size_t start = 0;
  // The output is split at blanks, and every run between blanks must stay within the 75-character
  // limit for an encoded word.
  while (start < encoded.size()) {
    std::size_t end = encoded.find(' ', start);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - start, 75u);
    start = end + 1;
  }
  std::string decoded;
  ASSERT_TRUE(DecodeEncodedWords(encoded, "UTF-8", &decoded));
  EXPECT_EQ(decoded, long_value);
}

TEST(FidoCharsetTest, NamesOnBothSides) {
  struct Case {
    std::string mime, chrs;
  };
  const std::vector<Case> mime = {
      {"UTF-8", "UTF-8 4"},         {"us-ascii", "LATIN-1 2"}, {"ISO-8859-1", "LATIN-1 2"},
      {"windows-1252", "LATIN-1 2"}, {"KOI8-R", "KOI8-R 2"},    {"IBM866", "CP866 2"},
      {"x-unknown", ""},
  };
  // A MIME charset with no CHRS name gives an empty string.
  for (const Case& c : mime) EXPECT_EQ(ChrsOfMimeCharset(c.mime), c.chrs) << c.mime;
  struct IconvCase {
    std::string chrs, iconv;
  };
  const std::vector<IconvCase> iconv = {
      {"CP850 2", "CP850"},    {"IBMPC 2", "CP437"}, {"LATIN-1 2", "ISO-8859-1"},
      {"UTF-8 4", "UTF-8"},    {"CP866 2", "CP866"}, {"", "CP850"},
      {"KLINGON 2", "CP850"},
  };
  // An empty or unknown CHRS name falls back to CP850.
  for (const IconvCase& c : iconv) EXPECT_EQ(IconvNameOfChrs(c.chrs), c.iconv) << c.chrs;
}

}  // namespace
}  // namespace morvex
