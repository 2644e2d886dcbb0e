/*
 * Looks up English texts in the compiled language file and fills in their parameters, with small
 * helpers that test assertions use on the output of runs.
 */
#include "testutil/english_texts.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "testutil/message_file_reader.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

std::string EnglishCp850(int number, const std::vector<std::string>& params) {
  // The file is read and parsed once, on first use, from the build directory; a parse fault fails
  // the running test instead of throwing.
  static const ParsedMessageFile file = [] {
    ParsedMessageFile parsed;
    std::string error;
    EXPECT_TRUE(ParseMessageFile(ReadFile(BuildDir() + "/MorvexEn.Msg"), &parsed, &error)) << error;
    return parsed;
  }();
  auto entry = file.entries.find(number);
  if (entry == file.entries.end()) return "(no message " + std::to_string(number) + ")";
  std::string text = entry->second.text;
  // Each %d with d from 1 takes params[d-1], and only its first occurrence is replaced: text "%1
  // of %2" with {"3", "7"} gives "3 of 7".
  for (std::size_t d = 1; d <= params.size(); ++d) {
    const std::string placeholder = "%" + std::to_string(d);
    if (std::size_t at = text.find(placeholder); at != std::string::npos) {
      text.replace(at, 2, params[d - 1]);
    }
  }
  return text;
}

std::string English(int number, const std::vector<std::string>& params) {
  return platform::Cp850ToUtf8(EnglishCp850(number, params));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A text ending in LF yields no empty last line: "a\nb\n" gives {"a", "b"}, and "" gives no
  // lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace morvex::testing
