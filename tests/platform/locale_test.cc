/*
 * Tests the locale helpers: mapping a locale name to a country code, reading date order and
 * separator from strftime-style formats, and detecting a twelve-hour clock. It also tests querying
 * the country, UTF-8 use and character set from the environment. LocaleEnvironment clears LC_ALL,
 * LC_MESSAGES, LC_CTYPE, LC_TIME and LANG for one scope and sets only the values a case gives. Its
 * destructor puts every saved value back.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace morvex::platform {
namespace {

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lc_all, const char* lang) {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      // The optional keeps an unset variable apart from a set one, so the destructor can unset a
      // variable that was absent rather than set it to empty.
      saved_[Index(name)] = value ? std::optional<std::string>(value) : std::nullopt;
      // All five variables are cleared so that only the LC_ALL and LANG given by the case decide
      // the locale.
      unsetenv(name);
    }
    if (lc_all) setenv("LC_ALL", lc_all, 1);
    if (lang) setenv("LANG", lang, 1);
  }
  ~LocaleEnvironment() {
    for (const char* name : kNames) {
      const auto& value = saved_[Index(name)];
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LC_TIME", "LANG"};
  // Maps a variable name to its slot in saved_. Every caller passes a name from kNames.
  static size_t Index(const char* name) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (std::string(kNames[i]) == name) return i;
    }
    return 0;
  }
  std::optional<std::string> saved_[std::size(kNames)];
};

TEST(LocaleTest, CountryOfLocaleName) {
  struct Case {
    const char* name;
    int country;
  };
  // The territory after the underscore gives the international dialing code, so fr_CA yields 1
  // like en_US. Names with no two-letter territory, such as "de" or "de_DEU", unknown territories,
  // and C and POSIX all give 0.
  const Case cases[] = {
      {"de_DE.UTF-8", 49}, {"en_US.UTF-8", 1}, {"en_GB", 44},
      {"fr_FR@euro", 33},  {"de_AT.utf8", 43}, {"de_CH.UTF-8", 41},
      {"fr_CA.UTF-8", 1},  {"nl_NL", 31},      {"C", 0},
      {"POSIX", 0},        {"C.UTF-8", 0},     {"xx_QQ.UTF-8", 0},
      {"de", 0},           {"de_DEU", 0},      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountryOfLocaleName(c.name), c.country) << c.name;
}

TEST(LocaleTest, ParseDateFormat) {
  struct Case {
    const char* format;
    bool ok;
    DateOrder order;
    char separator;
  };
  const Case cases[] = {
      {"%d.%m.%Y", true, DateOrder::kDayMonthYear, '.'},
      {"%m/%d/%Y", true, DateOrder::kMonthDayYear, '/'},
      {"%d/%m/%y", true, DateOrder::kDayMonthYear, '/'},
      {"%Y-%m-%d", true, DateOrder::kYearMonthDay, '-'},
      {"%F", true, DateOrder::kYearMonthDay, '-'},
      {"%D", true, DateOrder::kMonthDayYear, '/'},
      {"%-d.%-m.%Y", true, DateOrder::kDayMonthYear, '.'},
      {"%e %B %Y", true, DateOrder::kDayMonthYear, '/'},
      {"%H:%M", false, DateOrder::kMonthDayYear, '/'},
  };
  for (const Case& c : cases) {
    DateOrder order = DateOrder::kMonthDayYear;
    char separator = '?';
    // When parsing fails, order and separator are not checked.
    ASSERT_EQ(ParseDateFormat(c.format, &order, &separator), c.ok) << c.format;
    if (!c.ok) continue;
    EXPECT_EQ(order, c.order) << c.format;
    EXPECT_EQ(separator, c.separator) << c.format;
  }
}

TEST(LocaleTest, TwelveHourClock) {
  EXPECT_TRUE(IsTwelveHourTimeFormat("%r"));
  EXPECT_TRUE(IsTwelveHourTimeFormat("%I:%M:%S %p"));
  EXPECT_FALSE(IsTwelveHourTimeFormat("%H:%M:%S"));
  EXPECT_FALSE(IsTwelveHourTimeFormat("%T"));
}

TEST(LocaleTest, CAndPosixLocalesCountAsEnglishWithTheDefaultPatterns) {
  // Cron and system services run in the C locale, or with no locale at all.
  for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", static_cast<const char*>(nullptr)}) {
    // A null name leaves LC_ALL unset, so no locale variable is set at all.
    LocaleEnvironment environment(name, nullptr);
    CountryInfo info;
    // The country is preset to 99 so the check proves QueryCountry wrote the field.
    info.country = 99;
    EXPECT_TRUE(QueryCountry(&info)) << (name ? name : "unset");
    EXPECT_EQ(info.country, 1);
    EXPECT_EQ(info.date_order, DateOrder::kDayMonthYear);
    EXPECT_EQ(info.date_separator, '/');
    EXPECT_FALSE(info.twelve_hour_clock);
  }
}

TEST(LocaleTest, Utf8FromTheCodesetOrTheName) {
  struct Case {
    const char* lc_all;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {"C.UTF-8", nullptr, true},
      {"C", "C.UTF-8", false},
      {nullptr, "C.utf8", true},
      {"POSIX", nullptr, false},
      {nullptr, nullptr, false},
      {"xx_QQ.UTF-8", nullptr, true},  // not installed: the name decides
      {"xx_QQ.ISO-8859-1", nullptr, false},
  };
  for (const Case& c : cases) {
    // LC_ALL overrides LANG, so LC_ALL=C with LANG=C.UTF-8 does not count as UTF-8.
    LocaleEnvironment environment(c.lc_all, c.lang);
    EXPECT_EQ(LocaleUsesUtf8(), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The console of the C locale is ASCII; a locale that is not installed
  // names its character set.
  const std::pair<const char*, std::string> charsets[] = {
      {"C", "ANSI_X3.4-1968"}, {"C.UTF-8", "UTF-8"}, {"xx_QQ.ISO-8859-1", "ISO-8859-1"}};
  for (const auto& [name, charset] : charsets) {
    LocaleEnvironment environment(name, nullptr);
    EXPECT_EQ(LocaleCharset(), charset) << name;
  }
}

}  // namespace
}  // namespace morvex::platform
