/*
 * Helpers shared by the file-service end-to-end tests. The fixture installs the program into a
 * temporary directory and runs it there. It builds FILEAREA lines in areas_ and each area's
 * files.bbs in lists_. Files are created with a chosen size and time, and message directory bases
 * are read back or filled for the checks. AddFile rewrites an area's whole list from lists_ on
 * each call, so a test that edits lists_ directly must write the list again.
 */
#include "e2e/file_services_e2e_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "msgbase/msg_dir_base.h"
#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"

namespace morvex::testing {

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after each hit, so overlapping hits count: "aa" in "aaa"
  // gives 2.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out daylight saving time for the given local time.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string EntryLine(const std::string& name, const std::string& date_size,
                      const std::string& description) {
  std::string line = name;
  // Name and date/size are padded but never cut. "MORVEX.ZIP" gets two blanks, while a
  // 13-character name pushes the rest right.
  line.resize(std::max<std::size_t>(line.size(), 12), ' ');
  line += ' ' + date_size;
  line.resize(std::max<std::size_t>(line.size(), 33), ' ');
  return line + description;
}

// morvex_ is built from dir_, so this relies on dir_ being declared before it; members are
// initialized in declaration order.
FileServicesE2eTest::FileServicesE2eTest() : morvex_(InstallMorvexInto(dir_.path())) {
  options_.cwd = dir_.path();
}

void FileServicesE2eTest::FileArea(const std::string& tag, const std::string& description) {
  // Each area keeps its list at files/TAG/files.bbs and its files in files/TAG.
  areas_ += "FILEAREA " + tag + " \"" + description + "\" " + dir_.path() + "files/" + tag +
            "/files.bbs " + dir_.path() + "files/" + tag + "\n";
}

void FileServicesE2eTest::AddFile(const std::string& tag, const std::string& name, int64_t size,
                                  const std::string& description, std::time_t written) {
  // Entries end with CRLF.
  lists_[tag] += name + " " + description + "\r\n";
  dir_.Write("files/" + tag + "/files.bbs", lists_[tag]);
  // A negative size lists the name without creating the file.
  if (size >= 0) MakeFile(PathOf(tag, name), static_cast<uint64_t>(size), written);
}

std::string FileServicesE2eTest::PathOf(const std::string& tag, const std::string& name) const {
  return dir_.path() + "files/" + tag + "/" + name;
}

void MakeFile(const std::string& path, uint64_t size, std::time_t written) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  { std::ofstream(path, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(path, size);
  const struct timespec times[2] = {{written, 0}, {written, 0}};
  // Sets both the access time and the modification time to `written`.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::vector<std::unique_ptr<Message>> ReadMsgArea(const std::string& path) {
  std::vector<std::unique_ptr<Message>> messages;
  MsgDirBase base(path);
  // An empty result also stands for a base that could not be opened.
  if (!base.Valid() || !base.Acquire()) return messages;
  // Messages are numbered from 1, and any that cannot be read are skipped.
  for (int32_t i = 1; i <= base.Count(); ++i) {
    std::unique_ptr<Message> message = base.ReadMessage(i);
    if (message != nullptr) messages.push_back(std::move(message));
  }
  base.Release();
  return messages;
}

std::vector<std::string> BodyOf(const Message& message) {
  std::vector<std::string> body;
  for (std::string line : message.lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The body ends at the tear line or the origin line, and neither is returned.
    if (line.rfind(" * Origin:", 0) == 0 || line.rfind("---", 0) == 0) break;
    body.push_back(line);
  }
  return body;
}

void WriteMessages(const std::string& path, int count) {
  std::filesystem::create_directories(path);
  MsgDirBase base(path);
  ASSERT_TRUE(base.Valid() && base.Acquire()) << path;
  for (int i = 1; i <= count; ++i) {
    Message message;
    message.from = "Sender " + std::to_string(i);
    message.to = "Sysop";
    message.subject = "Message " + std::to_string(i);
    message.lines = {"Text\r"};
    ASSERT_TRUE(base.WriteMessage(message)) << path;
  }
  base.Release();
}

int32_t LastReadOf(const std::string& path, int32_t user_no) {
  MsgDirBase base(path);
  // -1 marks a base that could not be opened.
  if (!base.Valid() || !base.Acquire()) return -1;
  const int32_t index = base.GetLastRead(user_no);
  base.Release();
  return index;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.push_back(item.path().filename().string());
  }
  // Sorted so the result does not depend on the directory's iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace morvex::testing
