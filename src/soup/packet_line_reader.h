// Reads the lines of a SOUP text message file without copying them: a
// message file can hold hundreds of megabytes of news, and every line goes
// straight into a message.
//
// The lines are those SharedFile::ReadLine gives with a capacity of
// kLineBufferSize (soup_format.h): a line ends in CR LF, LF or CR; a longer
// line comes in pieces of that size; at the end of the file, characters of
// code 26 are dropped from a last line without a line end.
#ifndef MORVEX_SOUP_PACKET_LINE_READER_H_
#define MORVEX_SOUP_PACKET_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "support/shared_file.h"

namespace morvex {

class PacketLineReader {
 public:
  // Reads `file` (open, positioned at its start) with Read; the file must
  // not be read otherwise meanwhile.
  explicit PacketLineReader(SharedFile& file);
  PacketLineReader(const PacketLineReader&) = delete;
  PacketLineReader& operator=(const PacketLineReader&) = delete;

  // The next line, or piece of a line, into *piece, which stays valid until
  // the next call; *cut is true when the line goes on in the next piece.
  // False at the end of the file and after a read error (see error()).
  bool Next(std::string_view* piece, bool* cut);

  // The code of the read error that ended reading, 0 when none.
  int error() const { return error_; }

  // The offset in the file of the next byte Next gives.
  uint64_t position() const { return buffer_offset_ + begin_; }

  // Whether a line that begins with `prefix` begins at the file offset
  // `offset`, or the file ends exactly there. `offset` is position() or
  // later; a later one counts only when the byte before it ends a line (CR
  // or LF). Looks into what was read ahead, else reads the few bytes at
  // `offset` with one positioned read; reading by Next is not disturbed.
  // False when those bytes cannot be read.
  bool LineBeginsAt(uint64_t offset, std::string_view prefix);

 private:
  // Moves the unread bytes to the front and reads more behind them; sets
  // ended_ when nothing more came.
  void Fill();

  SharedFile& file_;
  std::unique_ptr<char[]> buffer_;
  uint64_t buffer_offset_ = 0;  // the offset in the file of buffer_[0]
  int64_t file_size_ = -1;      // taken when LineBeginsAt first needs it
  std::size_t begin_ = 0;  // first unread byte
  std::size_t end_ = 0;    // end of the bytes read
  bool ended_ = false;     // nothing more to read (end of file or error)
  int error_ = 0;
};

}  // namespace morvex

#endif  // MORVEX_SOUP_PACKET_LINE_READER_H_
