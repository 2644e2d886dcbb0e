/*
 * Checks a *.MSG directory without writing to it. CheckMsgDir finds the directory through a
 * MsgDirBase and passes its spelling to MsgDirChecker. Run then lists the message files, checks
 * their numbers, checks each file's size and header text fields, and finally checks the LastRead
 * file. Findings go into the caller's BaseCheck as problems or notes, and a directory that cannot
 * be listed ends the run after one problem. CheckNumbers must run before CheckLastRead, because it
 * sets the highest message number that stored positions are compared with.
 */
#include "msgbase/msg_dir_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "msgbase/msg_dir_base.h"
#include "msgbase/msg_format.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/path_case.h"
#include "platform/system_error.h"
#include "support/coding.h"
#include "support/shared_file.h"

namespace morvex {
namespace {

std::string Num(uint64_t n) { return std::to_string(n); }

// One listed message file, with the size the listing gave; the size checks in CheckMessageFile use
// it without opening the file.
struct MessageFileEntry {
  int32_t number;
  std::string name;  // as spelt on disk
  uint64_t size;
};

// The header's text fields, each NUL-terminated within its room.
struct TextField {
  const char* name;
  size_t offset;
  size_t size;
};
// The four header fields that CheckMessageFile requires to hold a NUL within their room; the
// binary fields after them are not checked.
constexpr TextField kTextFields[] = {
    {"from name", msg_format::kFromOffset, msg_format::kFromSize},
    {"to name", msg_format::kToOffset, msg_format::kToSize},
    {"subject", msg_format::kSubjectOffset, msg_format::kSubjectSize},
    {"date", msg_format::kDateOffset, msg_format::kDateSize},
};

class MsgDirChecker {
 public:
  MsgDirChecker(std::string directory, BaseCheck* check)
      : directory_(std::move(directory)), check_(*check) {}

  void Run(int32_t lock_timeout_ms) {
    if (!ListMessageFiles()) return;
    CheckNumbers();
    for (const MessageFileEntry& entry : files_) CheckMessageFile(entry);
    CheckLastRead(lock_timeout_ms);
  }

 private:
  void Problem(std::string text) { check_.problems.push_back(std::move(text)); }
  void Note(std::string text) { check_.notes.push_back(std::move(text)); }

  // Collects every file matching *.msg that is neither a directory nor hidden: names
  // MessageFileNumber accepts go into files_, the rest become notes. False, with a problem
  // recorded, when the directory cannot be listed.
  bool ListMessageFiles() {
    std::vector<std::string> strays;
    const int error =
        platform::VisitDirectory(directory_, std::string("*") + msg_format::kExtension,
                                 platform::DirDetail::kFull, [&](const platform::DirEntry& entry) {
                                   if (entry.is_directory || entry.hidden) return;
                                   int32_t number;
                                   if (MessageFileNumber(entry.name, &number)) {
                                     files_.push_back({number, entry.name, entry.size});
                                   } else {
                                     strays.push_back(entry.name);
                                   }
                                 });
    if (error != platform::kOk) {
      Problem("the directory " + directory_ + " cannot be listed: " + FormatFileError(error));
      return false;
    }
    // By number, then by spelling, so two files with one number lie next to each other: "7.MSG"
    // comes before "7.msg", since upper-case letters sort first in ASCII.
    std::sort(files_.begin(), files_.end(), [](const auto& a, const auto& b) {
      return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    std::sort(strays.begin(), strays.end());
    for (const std::string& name : strays) {
      Note(name +
           " is named like a message file but holds no message number; every reader "
           "passes it over");
    }
    return true;
  }

  void CheckNumbers() {
    for (size_t i = 0; i < files_.size(); ++i) {
      const MessageFileEntry& entry = files_[i];
      if (entry.number < 1 || entry.number > msg_format::kLastReadMaxNumber) {
        Problem(entry.name + ": message number " + Num(entry.number) +
                " is outside 1..65535, which the last-read file cannot hold");
      }
      // Only neighbours are compared, which catches every repeat because of the sort in
      // ListMessageFiles; three spellings of one number give two problems.
      if (i > 0 && files_[i - 1].number == entry.number) {
        Problem("message " + Num(entry.number) + " is stored twice, as " + files_[i - 1].name +
                " and " + entry.name + "; programs differ in which one they read");
      }
    }
    // files_ is sorted, so its last entry holds the highest number; with no message files highest_
    // stays 0.
    if (!files_.empty()) highest_ = files_.back().number;
  }

  void CheckMessageFile(const MessageFileEntry& entry) {
    if (entry.size < msg_format::kHeaderSize) {
      Problem(entry.name + ": " + Num(entry.size) + " bytes, shorter than the 190-byte header");
      return;
    }
    if (entry.size > msg_format::kMaxFileSize) {
      Problem(entry.name + ": " + Num(entry.size) + " bytes, above the largest message file (" +
              Num(msg_format::kMaxFileSize) + " bytes) any reader takes");
      return;
    }
    char header[msg_format::kHeaderSize];
    platform::File file;
    int error = file.OpenForReading(directory_ + entry.name);
    size_t done = 0;
    if (error == platform::kOk) error = file.ReadAt(0, header, sizeof(header), &done);
    // A short read means the file shrank below the header since it was listed; it is reported as
    // end of file.
    if (error == platform::kOk && done < sizeof(header)) error = kFileErrorEndOfFile;
    if (error != platform::kOk) {
      Problem(entry.name + " cannot be read: " + FormatFileError(error));
      return;
    }
    for (const TextField& field : kTextFields) {
      if (std::memchr(header + field.offset, '\0', field.size) == nullptr) {
        Problem(entry.name + ": the " + field.name + " fills its " + Num(field.size) +
                " bytes without an ending NUL");
      }
    }
  }

  void CheckLastRead(int32_t lock_timeout_ms) {
    // A check creates nothing, not even an empty LastRead file.
    std::string existing;
    if (!platform::ResolveExistingPath(directory_ + msg_format::kLastReadName, &existing)) return;
    std::unique_ptr<SharedFile> file =
        OpenMsgDirLastRead(directory_, /*read_only=*/true, lock_timeout_ms);
    if (!file->is_open()) {
      Problem(platform::IsSharingViolation(file->error())
                  ? "the last-read file is held by another program"
                  : "the last-read file cannot be opened: " + FormatFileError(file->error()));
      return;
    }
    const int64_t size = file->Size();
    // A negative size leaves the buffer empty and is reported as unreadable just below.
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size < 0 || !file->Seek(0) || !file->ReadExact(bytes.data(), bytes.size())) {
      Problem("the last-read file cannot be read: " + FormatFileError(file->error()));
      return;
    }
    if (bytes.size() % 2 != 0) {
      Problem("the last-read file is " + Num(bytes.size()) +
              " bytes long, not a whole number of 16-bit words");
    }
    const size_t record = msg_format::kLastReadRecordSize;
    // Steps one 4-byte record at a time and reads only its first word, the one readers go by; a
    // tail of 2 or 3 bytes still yields that word. Example: 10 bytes give records 0, 1 and 2 at
    // offsets 0, 4 and 8.
    for (size_t offset = 0; offset + 2 <= bytes.size(); offset += record) {
      const int32_t position = DecodeFixed16(bytes.data() + offset);
      // Compared with the highest message number found by CheckNumbers, so with no message files
      // any nonzero position is noted.
      if (position > highest_) {
        Note("last-read record " + Num(offset / record) + ": position " + Num(position) +
             " is beyond the highest message " + Num(highest_) + "; readers take it as all read");
      }
    }
  }

  const std::string directory_;
  BaseCheck& check_;
  std::vector<MessageFileEntry> files_;  // by number
  int32_t highest_ = 0;
};

}  // namespace

BaseCheck CheckMsgDir(const std::string& path, int32_t lock_timeout_ms) {
  BaseCheck check;
  // Only the constructor is used here: it finds the directory regardless of case, and directory()
  // gives its on-disk spelling with the trailing '/' that every path in the checker is built on.
  const MsgDirBase base(path);
  if (!base.Valid()) {
    check.problems.push_back(path + " is no directory");
    return check;
  }
  MsgDirChecker(base.directory(), &check).Run(lock_timeout_ms);
  return check;
}

}  // namespace morvex
