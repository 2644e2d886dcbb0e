/*
 * Formats file entries: sizes in bytes, KiB or MiB, packed dates as day numbers, and the name,
 * date and description lines.
 */
#include "files/file_entry_text.h"

#include <algorithm>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr uint32_t kMebi = 1048576;
constexpr uint32_t kKibi = 1024;
// Thresholds: from 10485760 bytes the size shows in MiB, from 10240 in KiB. For example, 123456
// bytes gives 123456 / 1024 = 120 KiB, rounded down.
constexpr uint32_t kShownInMebi = 10 * kMebi;
constexpr uint32_t kShownInKibi = 10 * kKibi;
constexpr int kNameWidth = 12;

std::string DescriptionLine(std::string_view text) {
  return std::string(text.substr(0, kEntryDescriptionShown));
}

}  // namespace

std::string FormatSize(uint32_t size) {
  if (size >= kShownInMebi) return MessageText(kMsgSizeMb, std::to_string(size / kMebi));
  if (size >= kShownInKibi) return MessageText(kMsgSizeKb, std::to_string(size / kKibi));
  return MessageText(kMsgSizeBytes, std::to_string(size));
}

DayNumber DaysOfPackedTime(uint32_t time) {
  // The date sits in the high 16 bits. For example, date 0x2065 gives day 0x65 & 0x1F = 5, month
  // (0x2065 >> 5) & 0xF = 3, year 1980 + (0x2065 >> 9) = 1996.
  const uint32_t date = time >> 16;
  const int day = static_cast<int>(date & 0x1F);
  const int month = static_cast<int>((date >> 5) & 0x0F);
  const int year = 1980 + static_cast<int>(date >> 9);
  return DateToDays(day, month, year);
}

std::string DateAndSize(uint32_t time, uint32_t size) {
  return FormatDays(g.date_pattern, DaysOfPackedTime(time)) + " - " + FormatSize(size);
}

std::string EntryLineStart(const std::string& name) { return PadRight(name, kNameWidth) + ' '; }

void AppendEntryLines(const std::string& first, const StringCollection& description,
                      int max_description_lines, std::vector<std::string>* lines) {
  // A first line that already reaches column 33 keeps a line of its own; the description then
  // starts on an empty line padded to the column.
  std::string line = ShortString(first);
  if (line.size() >= static_cast<std::size_t>(kEntryDescriptionColumn)) {
    lines->push_back(std::move(line));
    line.clear();
  }
  line = PadRight(line, kEntryDescriptionColumn);
  line += DescriptionLine(description.StrAt(0));
  lines->push_back(std::move(line));
  // The first description line is pushed above in every case, so the loop starts at 1. With 3
  // lines and a limit of 0, shown = min(3, 1) = 1.
  const int shown = std::min(description.Count(), std::max(max_description_lines, 1));
  const std::string indent(kEntryDescriptionColumn, ' ');
  for (int i = 1; i < shown; ++i) lines->push_back(indent + DescriptionLine(description.At(i)));
  lines->emplace_back();
}

}  // namespace morvex
