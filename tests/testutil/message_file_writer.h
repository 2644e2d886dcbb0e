// Builds small language message files for tests, entry by entry, in the
// layout of config/message_file_format.h.
#ifndef MORVEX_TESTS_TESTUTIL_MESSAGE_FILE_WRITER_H_
#define MORVEX_TESTS_TESTUTIL_MESSAGE_FILE_WRITER_H_

#include <string>
#include <utility>
#include <vector>

namespace morvex::testing {

// One entry: the type letter and the text (code page 850, without CR LF).
using MessageEntry = std::pair<char, std::string>;

// The bytes of a message file whose first number is `first`, one entry per
// number from there on.
std::string BuildMessageFile(int first, const std::vector<MessageEntry>& entries);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_MESSAGE_FILE_WRITER_H_
