// Country settings from the user's locale.
//
// The country is the territory of LC_MESSAGES (de_DE gives 49); the date
// order and separator come from the date format of LC_TIME, the 12-hour clock
// from its time format. The locale is read from the environment (LC_ALL,
// LC_MESSAGES / LC_TIME / LC_CTYPE, LANG) without changing the locale of the
// program itself, so number formatting and the C library's messages stay
// those of the C locale.
#ifndef MORVEX_PLATFORM_LOCALE_H_
#define MORVEX_PLATFORM_LOCALE_H_

#include <string>
#include <string_view>

namespace morvex::platform {

// The order of day, month and year in a date; the values are those of the
// country information of DOS and OS/2.
enum class DateOrder : int {
  kMonthDayYear = 0,
  kDayMonthYear = 1,
  kYearMonthDay = 2,
};

struct CountryInfo {
  int country = 0;  // international dialling code: 1, 33, 41, 43, 44, 49 ...
  DateOrder date_order = DateOrder::kMonthDayYear;
  char date_separator = '/';
  bool twelve_hour_clock = false;
};

// Fills *info from the locale. The C and POSIX locales (also "C.UTF-8"; an
// unset locale is C), which cron and system services run in, give country 1
// with day, month, year and '/', on a 24-hour clock. False (and *info
// unchanged) when the locale names a territory not known here or is not
// installed.
bool QueryCountry(CountryInfo* info);

// The name of the locale's character set as iconv knows it ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968" for C). When the locale is not installed,
// its name decides ("de_DE.UTF-8" gives "UTF-8"); without a character set in
// the name, "ANSI_X3.4-1968".
std::string LocaleCharset();

// The locale's character set is UTF-8, so text for people is to be converted
// from code page 850. When the locale is not installed, its name decides
// ("de_DE.UTF-8", "C.utf8").
bool LocaleUsesUtf8();

// The character set name means UTF-8 ("UTF-8", "utf8", "UTF_8").
bool IsUtf8CharsetName(std::string_view name);

// The pieces of QueryCountry, exposed for tests.

// The dialling code of the territory of a locale name ("de_CH.UTF-8@euro"
// gives 41); 0 for C, POSIX and territories not known here.
int CountryOfLocaleName(std::string_view locale_name);
// The name is that of the C or POSIX locale ("C", "POSIX", "C.UTF-8").
bool IsCLocaleName(std::string_view locale_name);
// Reads the order and separator from a strftime date format ("%d.%m.%Y",
// "%m/%d/%y", "%F", "%D"); false when the format shows no day, month and year.
bool ParseDateFormat(std::string_view format, DateOrder* order, char* separator);
// The time format uses a 12-hour clock (%I, %l or %r).
bool IsTwelveHourTimeFormat(std::string_view format);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_LOCALE_H_
