// Helpers of the end-to-end tests of file requests and file filters: a small
// BBS with file areas in a temporary directory, the English texts of the
// language file, and the messages the run left in a *.MSG area.
#ifndef MORVEX_TESTS_E2E_FILE_SERVICES_E2E_UTIL_H_
#define MORVEX_TESTS_E2E_FILE_SERVICES_E2E_UTIL_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message.h"
#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

// How often `part` occurs in `text`.
int CountOf(const std::string& text, const std::string& part);

// A moment in local time, as seconds since 1970.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

// When the files of the tests were last written, unless a test says otherwise.
inline const std::time_t kWritten = LocalTime(2021, 6, 15, 12, 0, 0);

// The first line of a file's entry in an announcement, a list or an answer:
// the name padded to 12 characters, a blank, `date_size`, then the
// description from column 34.
std::string EntryLine(const std::string& name, const std::string& date_size,
                      const std::string& description);

// The morvex binary installed into a temporary directory and run there, with
// file areas "files/<tag>" whose lists are "files/<tag>/files.bbs".
class FileServicesE2eTest : public ::testing::Test {
 protected:
  FileServicesE2eTest();

  // A file area "files/<tag>": its FILEAREA line is added to areas_.
  void FileArea(const std::string& tag, const std::string& description);
  // A file of the area: listed with its description, and on disk unless
  // `size` is negative.
  void AddFile(const std::string& tag, const std::string& name, int64_t size,
               const std::string& description = "A file", std::time_t written = kWritten);
  // Where a file of the area lies.
  std::string PathOf(const std::string& tag, const std::string& name) const;

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;                        // run in dir_
  std::string areas_;                         // the FILEAREA lines
  std::map<std::string, std::string> lists_;  // the text of each area's list
};

// Writes a file of `size` bytes (sparse: big sizes cost nothing) and sets its
// last-write time.
void MakeFile(const std::string& path, uint64_t size, std::time_t written);

// The messages of the *.MSG directory `path`, in order (none when it cannot
// be read).
std::vector<std::unique_ptr<Message>> ReadMsgArea(const std::string& path);
// A message's body lines without their CR, up to (not including) the first
// line that begins with " * Origin:" or "---".
std::vector<std::string> BodyOf(const Message& message);
// Writes `count` messages into the *.MSG directory `path` (created).
void WriteMessages(const std::string& path, int count);
// The last-read index of user `user_no` in a *.MSG directory.
int32_t LastReadOf(const std::string& path, int32_t user_no);

// The names in a directory, sorted.
std::vector<std::string> NamesIn(const std::string& directory);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_E2E_FILE_SERVICES_E2E_UTIL_H_
