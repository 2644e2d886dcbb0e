// Text converted from one character set into another with iconv, the C
// library's converter: the console of a locale whose character set is not
// UTF-8, and the SOUP gateway, where Internet texts in any character set meet
// FidoNet texts in theirs.
#ifndef MORVEX_PLATFORM_CHARSET_H_
#define MORVEX_PLATFORM_CHARSET_H_

#include <memory>
#include <string>
#include <string_view>

namespace morvex::platform {

// Converts text from the character set `from` into `to`, both named as iconv
// names them ("UTF-8", "ISO-8859-1", "CP850", "KOI8-R"; the case does not
// matter). A stateful source (ISO-2022-JP) starts each text in its initial
// state.
class CharsetConverter {
 public:
  CharsetConverter(const std::string& from, const std::string& to);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // False when iconv knows one of the two character sets not, or cannot
  // convert between them; every conversion then fails.
  bool ok() const;

  // All of `text` converted into *out. False, with *out unspecified, when
  // `text` is not valid in the source character set (also when it ends
  // inside a character) or holds a character the target cannot hold.
  bool Convert(std::string_view text, std::string* out) const;

  // The same, but each byte that cannot be converted becomes `replacement`
  // and the conversion goes on after it. Without ok(), ASCII characters pass
  // and every other byte becomes `replacement`.
  std::string ConvertLossy(std::string_view text, char replacement = '?') const;

 private:
  // Runs iconv over `text` into *out; stops at the first byte it cannot
  // convert when `replacement` is 0, else puts `replacement` for it.
  bool Run(std::string_view text, char replacement, std::string* out) const;

  struct State;
  std::unique_ptr<State> state_;
};

// Converts code page 850 text into one character set for people (with
// transliteration where the C library has it: "é" may become "e"). A
// character the target cannot show becomes '?'; line feeds and every other
// ASCII character pass unchanged.
class Cp850Converter {
 public:
  // `charset` as iconv names it ("ISO-8859-1", "ANSI_X3.4-1968"). When iconv
  // does not know it, Convert keeps ASCII and shows every other byte as '?'.
  explicit Cp850Converter(const std::string& charset);
  ~Cp850Converter();
  Cp850Converter(const Cp850Converter&) = delete;
  Cp850Converter& operator=(const Cp850Converter&) = delete;

  std::string Convert(std::string_view text) const;

 private:
  std::unique_ptr<CharsetConverter> converter_;
};

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_CHARSET_H_
