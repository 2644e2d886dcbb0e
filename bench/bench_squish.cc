// Squish base speed on a big area, each figure as a ratio against moving the
// same bytes with plain read()/write() in the same run:
//  (a) ReadMessage of every message of a base of N messages of about 2 KB,
//      each into a new message and each into the message read before (as
//      the filter scan reads);
//  (b) WriteMessage of N messages into an empty base;
//  (c) SetLastRead and GetLastRead (a binary search of the index file).
// Two baselines for (a) and (b), both sequential over the same file
// contents:
//  - 64 KB blocks: the data file and the index file each read or written in
//    blocks of 64 KB, the least any program moving these bytes must do (the
//    one the goals are set against: (a) and (b) within 3x);
//  - per message: one read() or write() per message frame and one per index
//    record, what a program handling one message at a time asks of the
//    system.
// Also shows how much the resident memory grows while reading, which must
// not depend on N. Times are processor times, the best of three rounds.
//
// Usage: bench_squish [N] [DIRECTORY]   (defaults 100000 and $MORVEX_BENCH_DIR,
// else $TMPDIR, else /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "config/globals.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"
#include "support/coding.h"

namespace {

using morvex::Message;
using morvex::SquishBase;
// Processor time of this process (user + system): on a machine shared with
// other work it varies much less than the wall clock, and with every file in
// the page cache the two are the same on an idle machine.
using morvex::bench::CpuSeconds;
constexpr size_t kBlock = 65536;

// One result line: our time against both baselines.
void Report(const char* what, double ours, int n, double blocks, double per_message) {
  std::printf(
      "%-22s %7.3f s %6.2f us/msg | 64 KB blocks %7.3f s ratio %5.2f | per message %7.3f s ratio "
      "%5.2f\n",
      what, ours, 1e6 * ours / n, blocks, ours / blocks, per_message, ours / per_message);
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<Message> Prototypes() {
  std::vector<Message> messages;
  for (int m = 0; m < 64; ++m) {
    Message msg;
    msg.from = "Sender Number " + std::to_string(m);
    msg.to = "Reader Number " + std::to_string(m % 7);
    msg.subject = "Benchmark message subject " + std::to_string(m);
    msg.orig_addr = {2, 320, static_cast<uint16_t>(100 + m), 0};
    msg.dest_addr = {2, 320, 200, 0};
    msg.kludges = {"AREA:BENCH", "REPLY: 2:320/5 1234abcd"};
    for (int line = 0; line < 26; ++line) {
      msg.lines.push_back("This is line " + std::to_string(line) +
                          " of a benchmark message, long enough to fill a screen row.\r");
    }
    messages.push_back(std::move(msg));
  }
  return messages;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame sizes of the base in message order (frame header + frame length).
std::vector<size_t> FrameSizes(const std::string& data, const std::string& index) {
  std::vector<size_t> sizes;
  auto bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (size_t i = 0; i + 12 <= index.size(); i += 12) {
    uint32_t offset = morvex::DecodeFixed32(index.data() + i);
    sizes.push_back(28 + morvex::DecodeFixed32(bytes + offset + 12));
  }
  return sizes;
}

double PlainWrite(const std::string& path, const std::string& data, const std::string& index,
                  const std::vector<size_t>& frames) {
  int data_fd = open((path + ".d").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int index_fd = open((path + ".i").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  double start = CpuSeconds();
  size_t position = 256;
  if (write(data_fd, data.data(), 256) != 256) std::abort();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (write(data_fd, data.data() + position, frames[i]) != static_cast<ssize_t>(frames[i])) {
      std::abort();
    }
    position += frames[i];
    if (write(index_fd, index.data() + 12 * i, 12) != 12) std::abort();
  }
  double seconds = CpuSeconds() - start;
  close(data_fd);
  close(index_fd);
  return seconds;
}

// The data and index images written in 64 KB blocks, data file first.
double BlockWrite(const std::string& path, const std::string& data, const std::string& index) {
  double start = CpuSeconds();
  for (auto [extension, bytes] : {std::pair{".d", &data}, std::pair{".i", &index}}) {
    int fd = open((path + extension).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t at = 0; at < bytes->size(); at += kBlock) {
      size_t n = std::min(kBlock, bytes->size() - at);
      if (write(fd, bytes->data() + at, n) != static_cast<ssize_t>(n)) std::abort();
    }
    close(fd);
  }
  return CpuSeconds() - start;
}

// The index file, then the data file, each read in 64 KB blocks.
double BlockRead(const std::string& path) {
  std::vector<char> buffer(kBlock);
  double start = CpuSeconds();
  for (const char* extension : {".i", ".d"}) {
    int fd = open((path + extension).c_str(), O_RDONLY);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  return CpuSeconds() - start;
}

double PlainRead(const std::string& path, const std::vector<size_t>& frames) {
  int data_fd = open((path + ".d").c_str(), O_RDONLY);
  int index_fd = open((path + ".i").c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  double start = CpuSeconds();
  if (read(data_fd, buffer.data(), 256) != 256) std::abort();
  for (size_t frame : frames) {
    if (read(index_fd, buffer.data(), 12) != 12) std::abort();
    if (read(data_fd, buffer.data(), frame) != static_cast<ssize_t>(frame)) std::abort();
  }
  double seconds = CpuSeconds() - start;
  close(data_fd);
  close(index_fd);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const char* tmp = std::getenv("MORVEX_BENCH_DIR");
  if (tmp == nullptr) tmp = std::getenv("TMPDIR");
  std::filesystem::path root = argc > 2 ? argv[2] : (tmp ? tmp : "/tmp");
  std::filesystem::path dir = root / ("morvex-bench-squish-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string base_path = (dir / "area").string();
  const std::string plain_path = (dir / "plain").string();
  std::vector<Message> prototypes = Prototypes();
  constexpr int kRounds = 3;

  // (b) Writing into an empty base.
  double best_write = 1e9, best_plain_write = 1e9, best_block_write = 1e9;
  long write_peak_kb = 0, read_peak_kb = 0;
  std::string data, index;
  std::vector<size_t> frames;
  for (int round = 0; round < kRounds; ++round) {
    for (const char* extension : {".sqd", ".sqi", ".sql"}) {
      std::filesystem::remove(base_path + extension);
    }
    {
      morvex::bench::PeakMemory peak;
      SquishBase base(base_path, morvex::bench::kRunBaseOptions);
      double start = CpuSeconds();
      if (!base.Acquire()) return 1;
      for (int i = 0; i < n; ++i) {
        if (!base.WriteMessage(prototypes[i % prototypes.size()])) return 1;
      }
      base.Release();
      best_write = std::min(best_write, CpuSeconds() - start);
      write_peak_kb = std::max(write_peak_kb, peak.AddedKilobytes());
    }
    data = ReadWhole(base_path + ".sqd");
    index = ReadWhole(base_path + ".sqi");
    frames = FrameSizes(data, index);
    best_plain_write = std::min(best_plain_write, PlainWrite(plain_path, data, index, frames));
    best_block_write = std::min(best_block_write, BlockWrite(plain_path, data, index));
  }

  // (a) Reading every message.
  double best_read = 1e9, best_recycled_read = 1e9, best_plain_read = 1e9, best_block_read = 1e9;
  long grown_kb = 0;
  size_t checksum = 0;
  for (int round = 0; round < kRounds; ++round) {
    morvex::bench::PeakMemory peak;
    SquishBase base(base_path, morvex::bench::kRunBaseOptions);
    long resident_before = ResidentKilobytes();
    double start = CpuSeconds();
    if (!base.Acquire()) return 1;
    int32_t count = base.Count();
    for (int32_t i = 1; i <= count; ++i) {
      auto msg = base.ReadMessage(i);
      if (!msg) return 1;
      checksum += msg->lines.size();
    }
    base.Release();
    best_read = std::min(best_read, CpuSeconds() - start);
    grown_kb = std::max(grown_kb, ResidentKilobytes() - resident_before);
    read_peak_kb = std::max(read_peak_kb, peak.AddedKilobytes());

    // The same, each message read into the one read before, as a scan does.
    SquishBase again(base_path, morvex::bench::kRunBaseOptions);
    start = CpuSeconds();
    if (!again.Acquire()) return 1;
    std::unique_ptr<Message> msg;
    for (int32_t i = 1; i <= count; ++i) {
      msg = again.ReadMessage(i, std::move(msg));
      if (!msg) return 1;
      checksum += msg->lines.size();
    }
    again.Release();
    best_recycled_read = std::min(best_recycled_read, CpuSeconds() - start);
    best_plain_read = std::min(best_plain_read, PlainRead(plain_path, frames));
    best_block_read = std::min(best_block_read, BlockRead(plain_path));
  }

  // The part of (a) that is the message model's: a Message built from the
  // same control areas and texts in memory.
  double best_model = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    double start = CpuSeconds();
    size_t position = 256;
    for (size_t frame : frames) {
      auto bytes = reinterpret_cast<const uint8_t*>(data.data()) + position;
      uint32_t message_length = morvex::DecodeFixed32(bytes + 16);
      uint32_t control_length = morvex::DecodeFixed32(bytes + 20);
      const char* control = reinterpret_cast<const char*>(bytes) + 28 + 238;
      auto msg = std::make_unique<Message>();
      msg->ParseText(control, control_length - 1, Message::ParseTarget::kKludges);
      msg->ParseText(control + control_length, message_length - 238 - control_length - 1,
                     Message::ParseTarget::kLines);
      msg->ApplyAddressKludges();
      checksum += msg->lines.size();
      position += frame;
    }
    best_model = std::min(best_model, CpuSeconds() - start);
  }

  // (c) Last-read pointers: store and look up random positions.
  constexpr int kLookups = 100000;
  std::mt19937 random(42);
  std::uniform_int_distribution<int32_t> position(1, n);
  double last_read_seconds = 0, plain_last_read_seconds = 0;
  {
    SquishBase base(base_path, morvex::bench::kRunBaseOptions);
    if (!base.Acquire()) return 1;
    double start = CpuSeconds();
    for (int i = 0; i < kLookups; ++i) {
      int32_t want = position(random);
      if (!base.SetLastRead(i % 16, want) || base.GetLastRead(i % 16) != want) return 1;
    }
    last_read_seconds = CpuSeconds() - start;
    base.Release();
    int fd = open((base_path + ".sql").c_str(), O_RDWR);
    uint32_t value = 0;
    start = CpuSeconds();
    for (int i = 0; i < kLookups; ++i) {
      value = static_cast<uint32_t>(i);
      if (pwrite(fd, &value, 4, 4 * (i % 16)) != 4 || pread(fd, &value, 4, 4 * (i % 16)) != 4) {
        return 1;
      }
    }
    plain_last_read_seconds = CpuSeconds() - start;
    close(fd);
  }

  const double megabytes = static_cast<double>(data.size() + index.size()) / 1e6;
  std::printf("Squish base of %d messages, %.1f MB (data %zu, index %zu bytes), best of %d\n", n,
              megabytes, data.size(), index.size(), kRounds);
  Report("(a) ReadMessage, all", best_read, n, best_block_read, best_plain_read);
  std::printf("    of which the Message built from the same bytes in memory: %.2f us/msg\n",
              1e6 * best_model / n);
  Report("(a) into the last read", best_recycled_read, n, best_block_read, best_plain_read);
  Report("(b) WriteMessage, all", best_write, n, best_block_write, best_plain_write);
  std::printf(
      "(c) Set+GetLastRead:    %7.3f s  %6.2f us/pair plain 4-byte pwrite+pread %.2f us  "
      "ratio %.2f\n",
      last_read_seconds, 1e6 * last_read_seconds / kLookups,
      1e6 * plain_last_read_seconds / kLookups, last_read_seconds / plain_last_read_seconds);
  std::printf("Resident memory growth while reading: %ld KB (lines read %zu)\n", grown_kb,
              checksum);
  using morvex::bench::TableRow;
  using morvex::bench::Thousands;
  TableRow("Squish read, " + Thousands(n) + " messages", best_read, "64 KB block reads",
           best_block_read, read_peak_kb);
  TableRow("Squish write, " + Thousands(n) + " messages", best_write, "one write per message",
           best_plain_write, write_peak_kb);
  std::filesystem::remove_all(dir);
  return 0;
}
