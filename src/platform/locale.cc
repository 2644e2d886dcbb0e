/*
 * Derives country settings and the character set from the locale environment variables without
 * switching the program's own locale. QueryCountry takes the country from the territory part of
 * the LC_MESSAGES name via the territory table, then opens a separate locale object built from the
 * environment and reads its date and time formats through nl_langinfo_l, which ParseDateFormat and
 * IsTwelveHourTimeFormat interpret. LocaleCharset asks the same kind of locale object for its
 * codeset and falls back to parsing the LC_CTYPE name when the locale cannot be created.
 */
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <initializer_list>
#include <string>

namespace morvex::platform {
namespace {

// code holds the two letters and the terminating null, so comparing it with a string_view sees
// exactly two characters.
struct Territory {
  const char code[3];
  int country;
};

// ISO 3166 territory codes and their international dialling codes (the
// country numbers of DOS and OS/2).
constexpr Territory kTerritories[] = {
    {"US", 1},   {"CA", 1},   {"RU", 7},   {"ZA", 27},  {"GR", 30},  {"NL", 31},  {"BE", 32},
    {"FR", 33},  {"ES", 34},  {"HU", 36},  {"IT", 39},  {"RO", 40},  {"CH", 41},  {"AT", 43},
    {"GB", 44},  {"DK", 45},  {"SE", 46},  {"NO", 47},  {"PL", 48},  {"DE", 49},  {"MX", 52},
    {"AR", 54},  {"BR", 55},  {"CL", 56},  {"AU", 61},  {"NZ", 64},  {"JP", 81},  {"KR", 82},
    {"CN", 86},  {"TR", 90},  {"IN", 91},  {"PT", 351}, {"LU", 352}, {"IE", 353}, {"IS", 354},
    {"FI", 358}, {"BG", 359}, {"UA", 380}, {"HR", 385}, {"SI", 386}, {"CZ", 420}, {"SK", 421},
    {"IL", 972}, {"HK", 852}, {"TW", 886},
};

// The locale name the C library would take for `category` (LC_ALL first,
// then the category's variable, then LANG).
std::string LocaleNameFor(const char* category_variable) {
  // A variable set to the empty string is skipped as if unset.
  for (const char* variable : {"LC_ALL", category_variable, "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsDayConversion(char c) { return c == 'd' || c == 'e'; }
bool IsMonthConversion(char c) { return c == 'm' || c == 'b' || c == 'B' || c == 'h'; }
bool IsYearConversion(char c) { return c == 'y' || c == 'Y' || c == 'C' || c == 'G'; }

// Replaces the composite conversions by their parts.
std::string ExpandComposites(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // Each '%' takes the next character with it, so "%%D" is copied as an escaped percent and a
    // 'D' rather than expanded; a '%' at the very end is copied alone.
    if (format[i] == '%' && i + 1 < format.size()) {
      char c = format[++i];
      if (c == 'D') {
        out += "%m/%d/%y";
      } else if (c == 'F') {
        out += "%Y-%m-%d";
      } else {
        out += '%';
        out += c;
      }
    } else {
      out += format[i];
    }
  }
  return out;
}

// A locale object for the user's settings; closed by the destructor.
class UserLocale {
 public:
  // The empty name makes newlocale take each category from the environment. The object is only
  // read through nl_langinfo_l, never installed with uselocale or setlocale, so the program's
  // locale stays unchanged. A null result means the locale is not installed.
  UserLocale() : locale_(newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0))) {}
  ~UserLocale() {
    if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
  }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;
  bool ok() const { return locale_ != static_cast<locale_t>(0); }
  // The view points into data owned by locale_; it must be used or copied before this object is
  // destroyed.
  std::string_view Info(nl_item item) const { return nl_langinfo_l(item, locale_); }

 private:
  locale_t locale_;
};

}  // namespace

int CountryOfLocaleName(std::string_view locale_name) {
  size_t underscore = locale_name.find('_');
  // Needs an underscore followed by at least two characters: "de" and "de_" give 0.
  if (underscore == std::string_view::npos || underscore + 3 > locale_name.size()) return 0;
  std::string_view code = locale_name.substr(underscore + 1, 2);
  // The territory must end the name or be followed by '.' or '@': "de_CH.UTF-8@euro" takes "CH",
  // while "de_CHX" gives 0.
  if (underscore + 3 < locale_name.size()) {
    char after = locale_name[underscore + 3];
    if (after != '.' && after != '@') return 0;
  }
  for (const Territory& territory : kTerritories) {
    if (code == territory.code) return territory.country;
  }
  return 0;
}

bool IsCLocaleName(std::string_view locale_name) {
  // Everything from the first '.' or '@' is cut off, so "C.UTF-8" counts; without either the whole
  // name is compared.
  std::string_view base = locale_name.substr(0, locale_name.find_first_of(".@"));
  return base == "C" || base == "POSIX";
}

bool ParseDateFormat(std::string_view format, DateOrder* order, char* separator) {
  // Composites are expanded first so that "%F" and "%D" count as three conversions.
  std::string expanded = ExpandComposites(format);
  int day = -1, month = -1, year = -1, index = 0;
  char found_separator = 0;
  bool after_conversion = false;
  for (size_t i = 0; i < expanded.size(); ++i) {
    if (expanded[i] == '%' && i + 1 < expanded.size()) {
      char c = expanded[++i];
      // Flags and widths of GNU strftime: %-d, %_m, %0e, %4Y.
      while ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || (c >= '1' && c <= '9')) &&
             i + 1 < expanded.size()) {
        c = expanded[++i];
      }
      // After an E or O modifier the following letter decides, as in "%Ey" or "%Od"; a modifier at
      // the very end is kept and matches nothing.
      if (c == 'E' || c == 'O') c = i + 1 < expanded.size() ? expanded[++i] : c;
      // index numbers the first day, month and year conversions in order of appearance; later
      // repeats are ignored. "%d.%m.%Y" gives day 0, month 1, year 2.
      if (IsDayConversion(c) && day < 0) day = index++;
      if (IsMonthConversion(c) && month < 0) month = index++;
      if (IsYearConversion(c) && year < 0) year = index++;
      // Set by any conversion, also one such as %A that is neither day, month nor year.
      after_conversion = true;
    } else if (after_conversion && found_separator == 0 && expanded[i] != ' ') {
      found_separator = expanded[i];
    }
  }
  // All three must appear. When only spaces stand between the conversions, as in "%d %m %Y", the
  // separator falls back to '/'.
  if (day < 0 || month < 0 || year < 0) return false;
  // Only year before month before day is year first; otherwise day before month is day first, else
  // month first. "%m/%d/%y" has month 0, day 1, year 2 and gives kMonthDayYear.
  if (year < month && month < day) {
    *order = DateOrder::kYearMonthDay;
  } else if (day < month) {
    *order = DateOrder::kDayMonthYear;
  } else {
    *order = DateOrder::kMonthDayYear;
  }
  *separator = found_separator != 0 ? found_separator : '/';
  return true;
}

bool IsTwelveHourTimeFormat(std::string_view format) {
  // The character after each '%' is consumed with it, so "%%I" is an escaped percent and a literal
  // I, not a 12-hour hour.
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    char c = format[++i];
    if (c == 'I' || c == 'l' || c == 'r') return true;
  }
  return false;
}

bool QueryCountry(CountryInfo* info) {
  const std::string name = LocaleNameFor("LC_MESSAGES");
  // The C locale is settled without opening a locale object.
  if (IsCLocaleName(name)) {
    *info = CountryInfo{1, DateOrder::kDayMonthYear, '/', false};
    return true;
  }
  int country = CountryOfLocaleName(name);
  // An unknown territory fails before any locale is opened, leaving *info unchanged.
  if (country == 0) return false;
  // The country comes from LC_MESSAGES, but the date and time formats come from this object, whose
  // LC_TIME follows the environment's own choice among LC_ALL, LC_TIME and LANG.
  UserLocale locale;
  if (!locale.ok()) return false;
  CountryInfo result;
  result.country = country;
  // The D_FMT view is valid only while locale lives; ParseDateFormat copies it at once.
  if (!ParseDateFormat(locale.Info(D_FMT), &result.date_order, &result.date_separator)) {
    return false;
  }
  result.twelve_hour_clock = IsTwelveHourTimeFormat(locale.Info(T_FMT));
  *info = result;
  return true;
}

std::string LocaleCharset() {
  UserLocale locale;
  // The codeset name is copied out before the locale object is freed.
  if (locale.ok()) return std::string(locale.Info(CODESET));
  std::string name = LocaleNameFor("LC_CTYPE");
  size_t dot = name.find('.');
  // A name without a '.', "C" among them, gives the C library's name for ASCII.
  if (dot == std::string::npos) return "ANSI_X3.4-1968";
  std::string_view encoding = std::string_view(name).substr(dot + 1);
  // "de_DE.utf8@euro" leaves "utf8", which is reported as "UTF-8"; other encodings are returned as
  // spelt in the name.
  encoding = encoding.substr(0, encoding.find('@'));
  if (IsUtf8CharsetName(encoding)) return "UTF-8";
  return std::string(encoding);
}

bool LocaleUsesUtf8() { return IsUtf8CharsetName(LocaleCharset()); }

bool IsUtf8CharsetName(std::string_view name) {
  std::string lower;
  for (char c : name) {
    // Hyphens and underscores are dropped and ASCII capitals lowered, so "UTF-8", "utf8" and
    // "UTF_8" all become "utf8", while "UTF-16" becomes "utf16" and fails.
    if (c != '-' && c != '_') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower == "utf8";
}

}  // namespace morvex::platform
