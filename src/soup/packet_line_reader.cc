#include "soup/packet_line_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "soup/soup_format.h"

namespace morvex {
namespace {

using soup_format::kLineBufferSize;

constexpr std::size_t kBufferSize = 65536;
static_assert(kBufferSize > 2 * kLineBufferSize);
constexpr char kEndOfFileMark = 26;

// The first CR or LF in [begin, end), or end. Two memchr scans, which run
// many bytes at a time, instead of a loop over each byte.
const char* FindLineEnd(const char* begin, const char* end) {
  const auto size = static_cast<std::size_t>(end - begin);
  const char* lf = static_cast<const char*>(std::memchr(begin, '\n', size));
  if (lf == nullptr) lf = end;
  const char* cr =
      static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(lf - begin)));
  return cr != nullptr ? cr : lf;
}

}  // namespace

PacketLineReader::PacketLineReader(SharedFile& file)
    : file_(file), buffer_(std::make_unique<char[]>(kBufferSize)) {}

void PacketLineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    buffer_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  std::size_t count = 0;
  if (!file_.Read(buffer_.get() + end_, kBufferSize - end_, &count)) {
    ended_ = true;
    if (file_.error() != kFileErrorEndOfFile) error_ = file_.error();
    return;
  }
  end_ += count;
}

bool PacketLineReader::Next(std::string_view* piece, bool* cut) {
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const std::size_t available = end_ - begin_;
    // A line of exactly kLineBufferSize characters still ends here: look
    // one character further for its line end.
    const std::size_t limit = std::min(available, kLineBufferSize + 1);
    const char* found = FindLineEnd(start, start + limit);
    if (found != start + limit) {
      const std::size_t length = static_cast<std::size_t>(found - start);
      if (*found == '\r' && length + 1 == available && !ended_) {
        Fill();  // is an LF next?
        continue;
      }
      *piece = std::string_view(start, length);
      *cut = false;
      begin_ += length + 1;
      if (*found == '\r' && begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
      return true;
    }
    if (available > kLineBufferSize) {
      *piece = std::string_view(start, kLineBufferSize);
      *cut = true;
      begin_ += kLineBufferSize;
      return true;
    }
    if (!ended_) {
      Fill();
      continue;
    }
    if (available == 0) return false;
    std::string_view last(start, available);
    if (error_ == 0) {
      while (!last.empty() && last.back() == kEndOfFileMark) last.remove_suffix(1);
    }
    *piece = last;
    *cut = false;
    begin_ = end_;
    return true;
  }
}

bool PacketLineReader::LineBeginsAt(uint64_t offset, std::string_view prefix) {
  if (offset < position()) return false;
  if (file_size_ < 0) file_size_ = file_.Size();
  if (file_size_ < 0) return false;
  const auto size = static_cast<uint64_t>(file_size_);
  if (offset == size) return true;
  if (offset > size) return false;
  // The byte before `offset` (unless it is the reading position), then as
  // much of the prefix as the file holds.
  const uint64_t from = offset == position() ? offset : offset - 1;
  const auto length =
      static_cast<std::size_t>(std::min<uint64_t>(offset - from + prefix.size(), size - from));
  std::string read;
  std::string_view bytes;
  if (from + length <= buffer_offset_ + end_) {
    bytes = std::string_view(buffer_.get() + (from - buffer_offset_), length);
  } else {
    read.resize(length);
    if (!file_.ReadExactAt(static_cast<int64_t>(from), read.data(), length)) return false;
    bytes = read;
  }
  if (from < offset) {
    if (bytes.front() != '\n' && bytes.front() != '\r') return false;
    bytes.remove_prefix(1);
  }
  return bytes.starts_with(prefix);
}

}  // namespace morvex
