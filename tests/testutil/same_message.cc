/*
 * Compares two messages field by field and lists every field that differs, not just the first,
 * each on its own line as "name: actual instead of expected". Addresses are shown through
 * FormatAddress, dates as day.month.year hour:minute:second without padding, and any other type
 * through the gtest printer.
 */
#include "testutil/same_message.h"

#include <string>

#include "msgbase/message_address.h"

namespace morvex::testing {
namespace {

template <typename T>
std::string Shown(const T& value) {
  return ::testing::PrintToString(value);
}
// These plain overloads win over the template on an exact match, so addresses and dates never
// reach PrintToString.
std::string Shown(const FidoAddress& address) { return FormatAddress(address); }
std::string Shown(const MessageDate& date) {
  // Day 5, month 3, year 1996 at 9:07:00 shows as "5.3.1996 9:7:0".
  return std::to_string(date.day) + "." + std::to_string(date.month) + "." +
         std::to_string(date.year) + " " + std::to_string(date.hour) + ":" +
         std::to_string(date.minute) + ":" + std::to_string(date.second);
}

template <typename T>
void CompareField(const char* name, const T& actual, const T& expected, std::string* differences) {
  // Needs operator== on the field type; equal fields add nothing to the list.
  if (actual == expected) return;
  *differences +=
      std::string("\n  ") + name + ": " + Shown(actual) + " instead of " + Shown(expected);
}

}  // namespace

::testing::AssertionResult SameMessage(const Message& actual, const Message& expected) {
  std::string differences;
  CompareField("attr", actual.attr, expected.attr, &differences);
  CompareField("from", actual.from, expected.from, &differences);
  CompareField("to", actual.to, expected.to, &differences);
  CompareField("subject", actual.subject, expected.subject, &differences);
  CompareField("orig_addr", actual.orig_addr, expected.orig_addr, &differences);
  CompareField("dest_addr", actual.dest_addr, expected.dest_addr, &differences);
  CompareField("date_written", actual.date_written, expected.date_written, &differences);
  CompareField("date_arrived", actual.date_arrived, expected.date_arrived, &differences);
  CompareField("kludges", actual.kludges, expected.kludges, &differences);
  CompareField("lines", actual.lines, expected.lines, &differences);
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the messages differ in" << differences;
}

}  // namespace morvex::testing
