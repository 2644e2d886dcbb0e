// SOUP export speed: a news area (Squish) of N locally written, unsent
// messages of about 2 KB (default 20,000) exported with the export stage
// into a reply packet, which also marks each message sent. Compared in the
// same run with reading the base's two files and writing as many bytes as
// the packet holds, both in 64 KB blocks. Each round starts from the same
// copy of the base. Times are processor times (user + system), the best of
// three rounds.
//
// Usage: bench_soup_export [N]   (the scratch directory is $MORVEX_BENCH_DIR,
// else $TMPDIR, else /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "areas/area.h"
#include "areas/area_list.h"
#include "bench_util.h"
#include "config/globals.h"
#include "driver/run_lists.h"
#include "msgbase/squish_base.h"
#include "soup/soup_exporter.h"

namespace {

namespace fs = std::filesystem;
using morvex::g;
using morvex::bench::CpuSeconds;
constexpr size_t kBlock = 65536;

// Writes `count` local, unsent messages of about 2 KB into the Squish base
// at `path`.
bool WriteBase(const std::string& path, int count) {
  morvex::SquishBase base(path, morvex::bench::kRunBaseOptions);
  if (!base.Acquire()) return false;
  for (int i = 0; i < count; ++i) {
    morvex::Message msg;
    msg.from = "Local User " + std::to_string(i % 50);
    msg.to = "All";
    msg.subject = "Re: question number " + std::to_string(i) + " about the modem setup";
    msg.orig_addr = {2, 320, 100, 0};
    msg.attr = morvex::kAttrLocal;
    for (int line = 0; line < 28; ++line) {
      msg.lines.push_back("Line " + std::to_string(line) +
                          " of a reply written on the board, long enough to fill a row.\r");
    }
    if (!base.WriteMessage(msg)) return false;
  }
  base.Release();
  return true;
}

// The base's files read and `packet_bytes` bytes written, in 64 KB blocks.
double BlockReadAndWrite(const std::string& base_path, const std::string& out,
                         uintmax_t packet_bytes) {
  std::vector<char> buffer(kBlock, 'x');
  const double start = CpuSeconds();
  for (const char* extension : {".sqi", ".sqd"}) {
    int fd = open((base_path + extension).c_str(), O_RDONLY | O_CLOEXEC);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (uintmax_t at = 0; at < packet_bytes; at += kBlock) {
    const size_t n = static_cast<size_t>(std::min<uintmax_t>(kBlock, packet_bytes - at));
    if (write(fd, buffer.data(), n) != static_cast<ssize_t>(n)) std::abort();
  }
  close(fd);
  return CpuSeconds() - start;
}

void CopyBase(const std::string& from, const std::string& to) {
  for (const char* extension : {".sqd", ".sqi", ".sql"}) {
    fs::remove(to + extension);
    if (fs::exists(from + extension)) fs::copy_file(from + extension, to + extension);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  const char* scratch = std::getenv("MORVEX_BENCH_DIR");
  if (scratch == nullptr) scratch = std::getenv("TMPDIR");
  const fs::path dir = fs::path(scratch != nullptr ? scratch : "/tmp") /
                       ("morvex-bench-export-" + std::to_string(getpid()));
  fs::create_directories(dir / "out");
  const std::string pristine = (dir / "pristine").string();
  const std::string area_path = (dir / "area").string();
  if (!WriteBase(pristine, count)) {
    std::fprintf(stderr, "cannot write the base %s\n", pristine.c_str());
    return 1;
  }

  // The language files beside the program's build directory, as a run has.
  const fs::path program = fs::absolute(argv[0]).parent_path();
  g.program_dir = program.parent_path().string() + "/";
  g.settings.main_address = {2, 320, 100, 0};
  g.settings.soup_export_path = (dir / "out").string() + "/";
  g.settings.soup_newsrc_file = (dir / "newsrc").string();
  g.settings.internet_address = "gate@bbs.example.org";
  std::ofstream(dir / "newsrc") << "comp.os.os2.misc: 1-10\n";
  const std::string packet = (dir / "out" / "MvxNews.MSG").string();

  morvex::RunLists lists;
  morvex::DefineArea("AREADEF comp.os.os2.misc \"Bench\" * NEWS SQUISH " + area_path + " . ()");
  constexpr int kRounds = 3;
  double best_export = 1e9, best_blocks = 1e9;
  long peak_kb = 0;
  uintmax_t packet_bytes = 0;
  for (int round = 0; round < kRounds; ++round) {
    CopyBase(pristine, area_path);
    fs::remove(packet);
    fs::remove(dir / "out" / "REPLIES");
    morvex::bench::PeakMemory peak;
    const double start = CpuSeconds();
    morvex::ExportSoup();
    best_export = std::min(best_export, CpuSeconds() - start);
    peak_kb = std::max(peak_kb, peak.AddedKilobytes());
    packet_bytes = fs::exists(packet) ? fs::file_size(packet) : 0;
    if (packet_bytes == 0) {
      std::fprintf(stderr, "the export wrote no packet\n");
      return 1;
    }
    CopyBase(pristine, area_path);
    best_blocks = std::min(best_blocks, BlockReadAndWrite(area_path, (dir / "plain").string(),
                                                          packet_bytes));
  }
  std::printf("SOUP export of %d messages (%.1f MB packet) from a Squish area, best of %d\n",
              count, static_cast<double>(packet_bytes) / 1e6, kRounds);
  std::printf("ExportSoup: %7.3f s  %6.2f us/message\n", best_export, 1e6 * best_export / count);
  std::printf("base read + packet write, 64 KB blocks: %7.3f s  ratio %.2f\n", best_blocks,
              best_export / best_blocks);
  morvex::bench::TableRow("SOUP export, " + morvex::bench::Thousands(count) + " messages",
                          best_export, "64 KB block reads + writes", best_blocks, peak_kb);
  fs::remove_all(dir);
  return 0;
}
