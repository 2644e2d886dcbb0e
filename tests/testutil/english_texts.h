// The English texts of the compiled language file, as the end-to-end tests
// expect them in the log, on the console and in the messages a run writes.
#ifndef MORVEX_TESTS_TESTUTIL_ENGLISH_TEXTS_H_
#define MORVEX_TESTS_TESTUTIL_ENGLISH_TEXTS_H_

#include <string>
#include <vector>

#include "config/message_ids.h"

namespace morvex::testing {

// Message `number` of the English file with its parameters, in code page
// 850 (as message bodies and answer files hold it).
std::string EnglishCp850(int number, const std::vector<std::string>& params = {});
// The same as the console and the log show it on a UTF-8 locale.
std::string English(int number, const std::vector<std::string>& params = {});

bool Contains(const std::string& text, const std::string& part);

// The lines of a text, each without its LF; a last line without one counts.
std::vector<std::string> Lines(const std::string& text);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_ENGLISH_TEXTS_H_
