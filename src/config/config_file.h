// A text file of the configuration, read one line at a time. The
// configuration reader and the parsers of the blocks inside it (filter blocks,
// templates) read from the same open object, so each takes over exactly where
// the other stopped.
//
// Line rules:
//  - a line ends in CR LF, LF or CR; a last line without a line end counts;
//  - a line keeps its first 255 characters, the rest of it is skipped;
//  - a character 26 (Ctrl-Z) ends the file: the text before it on its line is
//    the last line, and nothing after it is read;
//  - NUL bytes are passed on as they are: the caller decides (a line that
//    holds one is refused with RejectNulByte).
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
  int error_ = 0;
};

// A line is read when its first character is a letter; any other line
// (empty, indented, ';', '#', a digit ...) is a comment.
bool IsKeywordLine(std::string_view line);

// A line of the configuration that is not a comment and holds a NUL byte is
// refused: FatalError(ConfigLocation, message 210). Text cut at the NUL would
// silently change a command or a file name.
void RejectNulByte(std::string_view line);

}  // namespace morvex

#endif  // MORVEX_CONFIG_CONFIG_FILE_H_
