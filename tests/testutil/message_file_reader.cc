/*
 * Checks a compiled message file byte by byte and lifts its entries into a map keyed by message
 * number. The header holds the signature at byte 1, the entry count at byte 11 and the first
 * number at byte 13, all words little-endian. The index of 16-bit entry offsets starts at byte 31.
 * Each entry runs to the next entry's offset, and the last one runs to the end of the file.
 */
#include "testutil/message_file_reader.h"

#include <cstring>

namespace morvex::testing {
namespace {

unsigned Word(const std::string& bytes, size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[offset + 1])) << 8);
}

}  // namespace

std::set<int> ParsedMessageFile::DefinedNumbers() const {
  std::set<int> numbers;
  for (const auto& [number, entry] : entries) {
    if (entry.type != '?') numbers.insert(number);
  }
  return numbers;
}

bool ParseMessageFile(const std::string& bytes, ParsedMessageFile* file, std::string* error) {
  if (bytes.size() < 31 || std::memcmp(bytes.data() + 1, "MKMSGF\0", 7) != 0) {
    *error = "no MKMSGF signature at offset 1";
    return false;
  }
  file->count = static_cast<int>(Word(bytes, 11));
  file->first = static_cast<int>(Word(bytes, 13));
  size_t index_end = 31 + 2 * static_cast<size_t>(file->count);
  if (file->count == 0 || bytes.size() < index_end) {
    *error = "index missing or empty";
    return false;
  }
  for (int i = 0; i < file->count; ++i) {
    size_t begin = Word(bytes, 31 + 2 * static_cast<size_t>(i));
    size_t end =
        i + 1 < file->count ? Word(bytes, 31 + 2 * static_cast<size_t>(i + 1)) : bytes.size();
    int number = file->first + i;
    // An entry needs at least its type letter and CR LF (3 bytes) and must begin after the index:
    // type 'E' with text "Hi" takes 5 bytes and yields text "Hi".
    if (begin < index_end || end > bytes.size() || end < begin + 3) {
      *error = "entry " + std::to_string(number) + " lies outside the file or is too short";
      return false;
    }
    if (bytes.compare(end - 2, 2, "\r\n") != 0) {
      *error = "entry " + std::to_string(number) + " does not end with CR LF";
      return false;
    }
    MessageFileEntry& entry = file->entries[number];
    entry.type = bytes[begin];
    entry.text = bytes.substr(begin + 1, end - 2 - (begin + 1));
  }
  return true;
}

std::set<int> PlaceholdersIn(const std::string& text) {
  std::set<int> used;
  // Only one digit is read, so "%10" counts as placeholder 1.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') used.insert(text[i + 1] - '0');
  }
  return used;
}

}  // namespace morvex::testing
