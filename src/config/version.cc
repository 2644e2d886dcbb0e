/*
 * Derives the version string and the build date, as year-month-day or month/two-digit-year, from
 * __DATE__.
 */
#include "config/version.h"

#include <string_view>

#include "config/version_number.h"

namespace morvex {
namespace {

// __DATE__ reads "Jan 12 2026" (the day padded with a blank).
constexpr std::string_view kCompileDate = __DATE__;

std::string BuildMonthNumber() {
  constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // Each month takes three characters, so "Mar" found at 6 gives 6/3 + 1 = 3, shown as "03"; an
  // unknown prefix falls back to 1.
  const std::size_t at = kMonths.find(kCompileDate.substr(0, 3));
  const int month = at == std::string_view::npos ? 1 : static_cast<int>(at / 3) + 1;
  return std::string(month < 10 ? "0" : "") + std::to_string(month);
}

std::string BuildDay() {
  std::string day(kCompileDate.substr(4, 2));
  // A single-digit day is padded with a blank, which becomes '0', so " 5" gives "05".
  if (day[0] == ' ') day[0] = '0';
  return day;
}

std::string BuildYear() { return std::string(kCompileDate.substr(7, 4)); }

}  // namespace

std::string MorvexVersion() { return MORVEX_VERSION; }

std::string BuildDate() { return BuildYear() + "-" + BuildMonthNumber() + "-" + BuildDay(); }

std::string BuildMonth() { return BuildMonthNumber() + "/" + BuildYear().substr(2); }

}  // namespace morvex
