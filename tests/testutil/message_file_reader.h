// A small, independent reader of compiled language message files for tests:
// it checks the layout byte by byte (signature, count, first number, index of
// 16-bit offsets, entries closed by CR LF) and returns every entry.
#ifndef MORVEX_TESTS_TESTUTIL_MESSAGE_FILE_READER_H_
#define MORVEX_TESTS_TESTUTIL_MESSAGE_FILE_READER_H_

#include <map>
#include <set>
#include <string>

namespace morvex::testing {

struct MessageFileEntry {
  char type = '?';
  std::string text;  // code page 850, without type letter and CR LF
};

struct ParsedMessageFile {
  int first = 0;
  int count = 0;
  std::map<int, MessageFileEntry> entries;  // every number from first to first + count - 1

  // Numbers whose entry has a text (type other than "?").
  std::set<int> DefinedNumbers() const;
};

// Parses the bytes of a message file; false with *error describing the first
// layout fault.
bool ParseMessageFile(const std::string& bytes, ParsedMessageFile* file, std::string* error);

// The digits d of the placeholders %d (1 to 9) a text uses.
std::set<int> PlaceholdersIn(const std::string& text);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_MESSAGE_FILE_READER_H_
