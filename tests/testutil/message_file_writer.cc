/*
 * Writes the layout ParseMessageFile reads: a 31-byte header with the count at byte 11 and the
 * first number at byte 13, an index of 16-bit offsets, then each entry as type letter, text and CR
 * LF.
 */
#include "testutil/message_file_writer.h"

namespace morvex::testing {
namespace {

void AppendWord(std::string* out, unsigned value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

std::string BuildMessageFile(int first, const std::vector<MessageEntry>& entries) {
  std::string out = "\xFF";
  out += std::string("MKMSGF", 6) + '\0';
  out += "MVX";
  AppendWord(&out, static_cast<unsigned>(entries.size()));
  AppendWord(&out, static_cast<unsigned>(first));
  out += std::string(16, '\0');
  // The first entry starts after the header and the index: with two entries it starts at 35, and a
  // first text "Hi" puts the second at 40.
  unsigned offset = static_cast<unsigned>(out.size() + 2 * entries.size());
  for (const MessageEntry& entry : entries) {
    AppendWord(&out, offset);
    offset += static_cast<unsigned>(1 + entry.second.size() + 2);
  }
  for (const MessageEntry& entry : entries) {
    out += entry.first;
    out += entry.second;
    out += "\r\n";
  }
  return out;
}

}  // namespace morvex::testing
