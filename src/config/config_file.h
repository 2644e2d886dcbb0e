// A text file of the configuration, read one line at a time. The
// configuration reader and the parsers of the blocks inside it (filter blocks,
// templates) read from the same open object, so each takes over exactly where
// the other stopped.
//
// Line rules:
//  - a line ends in CR LF, LF or CR; a last line without a line end counts;
//  - a line keeps its first 255 characters, the rest of it is skipped and
//    line_cut() tells so (the readers refuse such a line, RejectBadLine);
//  - a character 26 (Ctrl-Z) ends the file: the text before it on its line is
//    the last line, and nothing after it is read;
//  - NUL bytes are passed on as they are: the caller decides (a line that
//    holds one is refused with RejectBadLine).
#ifndef MORVEX_CONFIG_CONFIG_FILE_H_
#define MORVEX_CONFIG_CONFIG_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace morvex {

class ConfigFile {
 public:
  ConfigFile() = default;
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // Opens an existing regular file for reading (found without regard to
  // case). Returns 0 or the system's error code (a directory gives
  // platform::kErrorIsDirectory).
  int Open(const std::string& name);

  // The name given to Open.
  const std::string& name() const { return name_; }
  bool is_open() const { return file_.is_open(); }

  // The device and inode numbers of the open file (see platform::File).
  int Identity(uint64_t* device, uint64_t* inode) const { return file_.Identity(device, inode); }

  // The next line into *line, without its line end. False at the end of the
  // file and after a read error; error() tells them apart (0 at the end).
  bool ReadLine(std::string* line);

  // The code of the read error that ended reading, 0 when none.
  int error() const { return error_; }

  // The last line ReadLine gave was longer than 255 characters and lost its end.
  bool line_cut() const { return line_cut_; }

 private:
  static constexpr std::size_t kBufferSize = 65536;

  // The next byte, or -1 at the end of the file (or after a read error).
  int NextByte();
  // Refills the buffer; false when nothing more could be read.
  bool Fill();

  platform::File file_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t fill_ = 0;
  bool ended_ = false;  // end of the file, a character 26, or a read error
  bool line_cut_ = false;
  int error_ = 0;
};

// A line is read when its first character is a letter; any other line
// (empty, indented, ';', '#', a digit ...) is a comment.
bool IsKeywordLine(std::string_view line);

// A line of the configuration that is not a comment, `line` as the reader
// has it from `file`'s last ReadLine, is refused when it holds a NUL byte
// (FatalError(ConfigLocation, message 210)) or was longer than 255
// characters (message 296). Text cut at the NUL or after 255 characters
// would silently change a command or a file name.
void RejectBadLine(const ConfigFile& file, std::string_view line);

}  // namespace morvex

#endif  // MORVEX_CONFIG_CONFIG_FILE_H_
