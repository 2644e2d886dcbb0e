// The *.MSG base on a directory of 100,000 messages of about 2 KB, each
// operation timed against the same file work done with plain open(),
// read(), write() and close() in the same run:
//  (a) Acquire (the directory listing) and ReadMessage of every message,
//      against reading every file whole, two ways:
//       - one 64 KB read() per file (open, read, close): the least any
//         program reading these files must do (the goal: within 3x);
//       - per message as a careful reader sizes it: open, fstat, a read()
//         of the file's size, close;
//  (b) WriteMessage of 100,000 messages into an empty directory, against
//      creating and writing the same images (open O_EXCL, write, close: a
//      file per message leaves no larger block to write);
//  (c) GetLastRead and SetLastRead, against one read or write of a 4-byte
//      record with open/close around it.
// Times are processor times (user + system), reads and writes the best of
// three rounds. The heap the base holds while listing and reading (its peak
// above what was in use before) is counted by the operator new below. The scratch directory comes from MORVEX_BENCH_DIR (else the
// system's temporary directory); MORVEX_BENCH_MESSAGES changes the count.
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_util.h"
#include "msgbase/msg_dir_base.h"
#include "msgbase/msg_file.h"

namespace {

// Heap bytes in use now, and the most since the last ResetHeapPeak().
size_t heap_in_use = 0;
size_t heap_peak = 0;

void ResetHeapPeak() { heap_peak = heap_in_use; }

}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  heap_in_use += malloc_usable_size(p);
  heap_peak = std::max(heap_peak, heap_in_use);
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  heap_in_use -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;
using morvex::bench::CpuSeconds;
using morvex::bench::MessageCount;

constexpr int kRounds = 3;

// A message of about 2 KB: a few kludges and 25 lines of text.
morvex::Message SampleMessage(int i) {
  morvex::Message msg;
  msg.from = "Jean Dupont";
  msg.to = "All";
  msg.subject = "Benchmark message " + std::to_string(i);
  msg.orig_addr = {2, 320, 100, 0};
  msg.dest_addr = {2, 320, 200, 0};
  msg.kludges = {"AREA:BENCH", "REPLY: 2:320/200 0000abcd"};
  for (int line = 0; line < 25; ++line) {
    msg.lines.push_back("Line " + std::to_string(line) +
                        " of a message body, long enough to fill most of a row.\r");
  }
  msg.lines.push_back("--- Morvex\r");
  msg.lines.push_back(" * Origin: Benchmark (2:320/100)\r");
  return msg;
}

void Report(const char* what, int count, double ours, double plain) {
  std::printf("%-34s %8d  %8.3f s  plain %8.3f s  ratio %6.2f  (%.1f us/op)\n", what, count, ours,
              plain, plain > 0 ? ours / plain : 0.0, ours * 1e6 / count);
}

void ReportRead(int count, double ours, double blocks, double per_message) {
  std::printf(
      "%-22s %7.3f s %6.2f us/msg | one 64 KB read %7.3f s ratio %5.2f | open+fstat+read %7.3f s "
      "ratio %5.2f\n",
      "(a) ReadMessage, all", ours, 1e6 * ours / count, blocks, ours / blocks, per_message,
      ours / per_message);
}

// Plain creates of the same images: O_CREAT | O_EXCL, one write, close.
double PlainWrite(const std::string& dir, const std::vector<std::string>& images) {
  const double start = CpuSeconds();
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string path = dir + std::to_string(i + 1) + ".msg";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, images[i].data(), images[i].size()) < 0) std::perror(path.c_str());
    close(fd);
  }
  return CpuSeconds() - start;
}

// Plain whole-file reads of every message file of the directory, found by
// its number as the base does.
double PlainRead(const std::string& dir, int count, size_t* bytes) {
  std::vector<char> buffer;
  *bytes = 0;
  const double start = CpuSeconds();
  for (int i = 1; i <= count; ++i) {
    const std::string path = dir + std::to_string(i) + ".msg";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      std::perror(path.c_str());
      continue;
    }
    buffer.resize(static_cast<size_t>(st.st_size));
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got > 0) *bytes += static_cast<size_t>(got);
    close(fd);
  }
  return CpuSeconds() - start;
}

// Every message file read with one read() into a 64 KB buffer.
double BlockRead(const std::string& dir, int count, size_t* bytes) {
  std::vector<char> buffer(65536);
  *bytes = 0;
  const double start = CpuSeconds();
  for (int i = 1; i <= count; ++i) {
    const std::string path = dir + std::to_string(i) + ".msg";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = fd < 0 ? -1 : read(fd, buffer.data(), buffer.size());
    if (got < 0) std::perror(path.c_str());
    if (got > 0) *bytes += static_cast<size_t>(got);
    close(fd);
  }
  return CpuSeconds() - start;
}

// One 4-byte record read or written per call, with an exclusive open and
// close around it, as a last-read pointer is kept.
double PlainLastRead(const std::string& path, int count, bool write_record) {
  const double start = CpuSeconds();
  unsigned char record[4] = {1, 0, 1, 0};
  for (int i = 0; i < count; ++i) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::perror(path.c_str());
      return 0;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    if (write_record) {
      if (pwrite(fd, record, sizeof(record), 20) < 0) std::perror("pwrite");
    } else {
      if (pread(fd, record, 2, 20) < 0) std::perror("pread");
    }
    close(fd);
  }
  return CpuSeconds() - start;
}

}  // namespace

int main() {
  const char* scratch_env = std::getenv("MORVEX_BENCH_DIR");
  const std::string scratch =
      (scratch_env != nullptr ? fs::path(scratch_env) : fs::temp_directory_path()).string() + "/";
  const int count = MessageCount();
  const std::string ours_dir = scratch + "msgbase/";
  const std::string plain_dir = scratch + "plain/";

  std::vector<morvex::Message> messages;
  std::vector<std::string> images;
  messages.reserve(static_cast<size_t>(count));
  images.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    messages.push_back(SampleMessage(i));
    morvex::Message prepared = messages.back();
    prepared.PrepareKludges(morvex::kProgramId);
    images.push_back(morvex::EncodeMsgFile(prepared));
  }
  std::printf("%d messages of %zu bytes in %s, processor times, best of %d\n", count,
              images[0].size(), scratch.c_str(), kRounds);

  // (b) Writing, each round into empty directories.
  double plain_write = 1e9;
  double ours_write = 1e9;
  long write_peak_kb = 0, read_peak_kb = 0;
  for (int round = 0; round < kRounds; ++round) {
    fs::remove_all(ours_dir);
    fs::remove_all(plain_dir);
    fs::create_directories(ours_dir);
    fs::create_directories(plain_dir);
    // The two take turns going first: the file system's work left over from
    // the removals above falls on whichever comes first.
    if (round % 2 == 0) plain_write = std::min(plain_write, PlainWrite(plain_dir, images));
    morvex::MsgDirBase base(ours_dir, morvex::bench::kRunBaseOptions);
    if (!base.Acquire()) {
      std::fprintf(stderr, "cannot open %s: %d\n", ours_dir.c_str(), base.LastError().code());
      return 1;
    }
    std::vector<morvex::Message> copies = messages;
    morvex::bench::PeakMemory peak;
    const double start = CpuSeconds();
    for (morvex::Message& msg : copies) {
      if (!base.WriteMessage(msg)) {
        std::fprintf(stderr, "write failed: %d\n", base.LastError().code());
        return 1;
      }
    }
    ours_write = std::min(ours_write, CpuSeconds() - start);
    write_peak_kb = std::max(write_peak_kb, peak.AddedKilobytes());
    if (round % 2 == 1) plain_write = std::min(plain_write, PlainWrite(plain_dir, images));
  }
  Report("(b) WriteMessage", count, ours_write, plain_write);

  // (a) Reading: the listing and every message, the plain reads in every
  // round too (page cache warm for all).
  size_t bytes = 0;
  double plain_read = 1e9;
  double block_read = 1e9;
  double ours_open = 1e9;
  double ours_read = 1e9;
  size_t heap_held = 0;
  for (int round = 0; round < kRounds; ++round) {
    plain_read = std::min(plain_read, PlainRead(ours_dir, count, &bytes));
    block_read = std::min(block_read, BlockRead(ours_dir, count, &bytes));
    morvex::bench::PeakMemory peak;
    const size_t heap_before = heap_in_use;
    ResetHeapPeak();
    const double open_start = CpuSeconds();
    morvex::MsgDirBase base(ours_dir, morvex::bench::kRunBaseOptions);
    if (!base.Acquire() || base.Count() != count) {
      std::fprintf(stderr, "listing gave %d messages\n", base.Count());
      return 1;
    }
    ours_open = std::min(ours_open, CpuSeconds() - open_start);
    const double start = CpuSeconds();
    for (int i = 1; i <= count; ++i) {
      if (base.ReadMessage(i) == nullptr) {
        std::fprintf(stderr, "read %d failed: %d\n", i, base.LastError().code());
        return 1;
      }
    }
    ours_read = std::min(ours_read, CpuSeconds() - start);
    read_peak_kb = std::max(read_peak_kb, peak.AddedKilobytes());
    heap_held = std::max(heap_held, heap_peak - heap_before);
  }
  std::printf("%-34s %8d  %8.3f s  (%.2f us per file listed)\n", "(a) Acquire (directory listing)",
              count, ours_open, ours_open * 1e6 / count);
  ReportRead(count, ours_read, block_read, plain_read);
  std::printf("%-34s %8d  %8zu bytes (%.1f per message; the numbers take 4)\n",
              "(a) heap held while reading", count, heap_held,
              static_cast<double>(heap_held) / count);

  // (c) Last-read pointers.
  {
    morvex::MsgDirBase base(ours_dir, morvex::bench::kRunBaseOptions);
    if (!base.Acquire()) return 1;
    const int pointer_ops = count;
    const double set_start = CpuSeconds();
    for (int i = 0; i < pointer_ops; ++i) base.SetLastRead(5, i % count + 1);
    const double ours_set = CpuSeconds() - set_start;
    const double get_start = CpuSeconds();
    int64_t sum = 0;
    for (int i = 0; i < pointer_ops; ++i) sum += base.GetLastRead(5);
    const double ours_get = CpuSeconds() - get_start;
    const std::string plain_lastread = plain_dir + "lastread";
    const double plain_set = PlainLastRead(plain_lastread, pointer_ops, true);
    const double plain_get = PlainLastRead(plain_lastread, pointer_ops, false);
    Report("(c) SetLastRead", pointer_ops, ours_set, plain_set);
    Report("(c) GetLastRead", pointer_ops, ours_get, plain_get);
    if (sum == 0) std::printf("(no last-read found)\n");
  }
  using morvex::bench::TableRow;
  using morvex::bench::Thousands;
  TableRow("*.Msg read, " + Thousands(count) + " messages", ours_open + ours_read,
           "one 64 KB read per file", block_read, read_peak_kb);
  TableRow("*.Msg write, " + Thousands(count) + " messages", ours_write,
           "exclusive create+write+close", plain_write, write_peak_kb);
  fs::remove_all(ours_dir);
  fs::remove_all(plain_dir);
  return 0;
}
