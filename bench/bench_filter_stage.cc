// The message filter stage over one Squish area of N messages of about 2 KB
// (default 100,000), with three filters none of which matches, so that every
// message is read and every condition runs to its end:
//   INCLUDE "unsubscribe" MESSAGE     a text search in the body
//   INCLUDE "2:320/100" ORIGIN        an address pattern
//   INCLUDE ">50" QUOTEPCT            a quoted-percentage range
// RESCAN is on, so each round examines the whole area.
//
// The figure is a ratio against reading the base's files sequentially in
// the same run:
//  (1) the two files in 64 KB blocks, the least any scan must do (the goal:
//      the stage within 4x of it);
//  (2) one read() per index record and one per message frame, in message
//      order (what a scan that reads one message at a time asks of the
//      system).
// Times are processor times (user + system), the best of three rounds, all
// files in the page cache.
//
// Usage: bench_filter_stage [N]   (the scratch directory is $MORVEX_BENCH_DIR,
// else $TMPDIR, else /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "bench_util.h"
#include "config/globals.h"
#include "driver/run_lists.h"
#include "filters/condition_term.h"
#include "filters/message_filter.h"
#include "filters/message_filter_run.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"
#include "support/coding.h"

namespace {

using morvex::g;
using morvex::Message;
using morvex::bench::CpuSeconds;

// 64 messages of 28 lines of prose (one in nine quoted, about 11 %), a tear,
// origin and SEEN-BY line; about 2 KB each, from 2:320/200 and up.
std::vector<Message> Prototypes() {
  static const char* const kWords[] = {
      "the",    "sysop",   "uploaded", "new",     "files",    "to",      "area",    "utilities",
      "please", "check",   "for",      "updates", "Nodelist", "segment", "routing", "Zone",
      "mailer", "session", "echomail", "Tosser",  "config",   "version", "upgrade", "users",
  };
  constexpr unsigned kWordCount = sizeof(kWords) / sizeof(kWords[0]);
  std::vector<Message> messages(64);
  unsigned seed = 12345;
  for (std::size_t m = 0; m < messages.size(); ++m) {
    Message& message = messages[m];
    message.from = "Some User " + std::to_string(m);
    message.to = "All";
    message.subject = "Re: new files this week";
    message.orig_addr = {2, 320, static_cast<uint16_t>(200 + m), 0};
    for (int line = 0; line < 28; ++line) {
      std::string text = line % 9 == 0 ? "> " : "";
      while (text.size() < 66) {
        seed = seed * 1103515245 + 12345;
        text += kWords[(seed >> 16) % kWordCount];
        text += ' ';
      }
      message.lines.push_back(text + '\r');
    }
    message.lines.push_back("--- Morvex 09\r");
    message.lines.push_back(" * Origin: somewhere (2:320/200)\r");
    message.lines.push_back("SEEN-BY: 320/100 200 201 202\r");
  }
  return messages;
}

bool WriteBase(const std::string& path, int count) {
  morvex::SquishBase base(path, morvex::bench::kRunBaseOptions);
  if (!base.Acquire()) return false;
  std::vector<Message> prototypes = Prototypes();
  for (int i = 0; i < count; ++i) {
    Message message = prototypes[static_cast<std::size_t>(i) % prototypes.size()];
    if (!base.WriteMessage(message)) return false;
  }
  base.Release();
  return true;
}

void AddFilter(morvex::Area* area, const char* name, const char* term) {
  auto filter = std::make_unique<morvex::MessageFilter>();
  filter->name = name;
  filter->reply_from = g.program_id;
  filter->scan_areas.Insert(area);
  filter->condition.Insert(morvex::ParseTerm(true, term).release());
  g.message_filter_list->Insert(filter.release());
}

std::vector<char> ReadWholeFile(const std::string& path) {
  std::vector<char> bytes(std::filesystem::file_size(path));
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0 || read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  close(fd);
  return bytes;
}

// (2): the index record, then the frame it names, one read() each.
double ReadByMessage(const std::string& path) {
  const std::vector<char> index = ReadWholeFile(path + ".sqi");
  const std::vector<char> data = ReadWholeFile(path + ".sqd");
  std::vector<std::size_t> frames;
  for (std::size_t i = 0; i + 12 <= index.size(); i += 12) {
    const auto* record = reinterpret_cast<const uint8_t*>(index.data() + i);
    const uint32_t offset = morvex::DecodeFixed32(record);
    frames.push_back(
        28 + morvex::DecodeFixed32(data.data() + offset + morvex::squish::kFrameLengthOffset));
  }
  int index_fd = open((path + ".sqi").c_str(), O_RDONLY);
  int data_fd = open((path + ".sqd").c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  const double start = CpuSeconds();
  if (read(data_fd, buffer.data(), 256) != 256) std::abort();
  for (std::size_t frame : frames) {
    if (read(index_fd, buffer.data(), 12) != 12) std::abort();
    if (read(data_fd, buffer.data(), frame) != static_cast<ssize_t>(frame)) std::abort();
  }
  const double seconds = CpuSeconds() - start;
  close(index_fd);
  close(data_fd);
  return seconds;
}

// The part of the stage that is the base's: ReadMessage of every message.
double ReadMessages(const std::string& path) {
  morvex::SquishBase base(path, morvex::bench::kRunBaseOptions);
  const double start = CpuSeconds();
  if (!base.Acquire()) std::abort();
  std::size_t lines = 0;
  std::unique_ptr<Message> message;  // read into again, as the stage does
  for (int32_t i = 1; i <= base.Count(); ++i) {
    message = base.ReadMessage(i, std::move(message));
    if (message == nullptr) std::abort();
    lines += message->lines.size();
  }
  base.Release();
  const double seconds = CpuSeconds() - start;
  if (lines == 0) std::abort();
  return seconds;
}

// (1): both files in 64 KB blocks.
double ReadInBlocks(const std::string& path) {
  std::vector<char> buffer(65536);
  const double start = CpuSeconds();
  for (const char* extension : {".sqi", ".sqd"}) {
    int fd = open((path + extension).c_str(), O_RDONLY);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  return CpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const char* scratch = std::getenv("MORVEX_BENCH_DIR");
  if (scratch == nullptr) scratch = std::getenv("TMPDIR");
  const std::filesystem::path dir = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
                                    ("morvex-bench-filters-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "area").string();
  if (!WriteBase(path, count)) {
    std::fprintf(stderr, "cannot write the base %s\n", path.c_str());
    return 1;
  }
  const double megabytes =
      static_cast<double>(std::filesystem::file_size(path + ".sqd")) / (1024.0 * 1024.0);

  {
    morvex::RunLists lists;
    lists.CreateTemplateVariableList();
    g.settings.rescan = true;
    morvex::DefineArea("AREA BENCH \"Bench\" ME " + path);
    morvex::Area* area = g.area_list->Find("BENCH");
    AddFilter(area, "Text", "\"unsubscribe\" MESSAGE");
    AddFilter(area, "Origin", "\"2:320/100\" ORIGIN");
    AddFilter(area, "Quotes", "\">50\" QUOTEPCT");

    double stage = 1e9, by_message = 1e9, in_blocks = 1e9, reading = 1e9;
    long stage_peak_kb = 0;
    for (int round = 0; round < 3; ++round) {
      by_message = std::min(by_message, ReadByMessage(path));
      in_blocks = std::min(in_blocks, ReadInBlocks(path));
      reading = std::min(reading, ReadMessages(path));
      morvex::bench::PeakMemory peak;
      const double start = CpuSeconds();
      morvex::RunMessageFilters();
      stage = std::min(stage, CpuSeconds() - start);
      stage_peak_kb = std::max(stage_peak_kb, peak.AddedKilobytes());
    }
    std::printf("%d messages, %.1f MB of Squish data\n", count, megabytes);
    std::printf("%-40s %8.3f s  (%.2f us per message)\n", "filter stage, three filters", stage,
                stage * 1e6 / count);
    std::printf("%-40s %8.3f s  (%.2f us per message)\n", "  of which ReadMessage of every message",
                reading, reading * 1e6 / count);
    std::printf("%-40s %8.3f s  ratio %6.2f  (ReadMessage alone %.2f)\n",
                "(1) read() in 64 KB blocks", in_blocks, stage / in_blocks, reading / in_blocks);
    std::printf("%-40s %8.3f s  ratio %6.2f  (ReadMessage alone %.2f)\n",
                "(2) read() per index record and frame", by_message, stage / by_message,
                reading / by_message);
    morvex::bench::TableRow(
        "Filter stage, " + morvex::bench::Thousands(count) + " messages, 3 filters", stage,
        "64 KB block reads", in_blocks, stage_peak_kb);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
