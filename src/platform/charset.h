// Text in code page 850 converted into another character set for people:
// the console of a locale whose character set is not UTF-8.
#ifndef MORVEX_PLATFORM_CHARSET_H_
#define MORVEX_PLATFORM_CHARSET_H_

#include <memory>
#include <string>
#include <string_view>

namespace morvex::platform {

// Converts code page 850 text into one character set (iconv, with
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
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_CHARSET_H_
