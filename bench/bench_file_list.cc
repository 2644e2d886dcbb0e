// Loading and scanning a big file area: a list of 50,000 entries (names in
// random order, descriptions with continuation lines) over a directory of
// 50,000 files. Compared with the least any program must do for the same
// job: read the list file once and list the directory with a stat of every
// file. Goal: LoadFileList + ScanDirectory within twice that.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "files/directory_scan.h"
#include "files/file_list.h"

namespace {

namespace fs = std::filesystem;
using morvex::bench::CpuSeconds;
using morvex::bench::WallSeconds;

// Also the entry count LoadAndScan checks against, and the count main needs in `found` to exit
// with 0.
constexpr int kEntries = 50000;
constexpr int kRounds = 9;

// Both fields start at 1e9, so the first Keep replaces them. Each keeps its own minimum, so the
// best wall time and the best processor time may come from different rounds.
struct Times {
  double wall = 1e9;
  double cpu = 1e9;
  void Keep(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

std::string FileName(int i) {
  char name[32];
  // Zero-padded to five digits, e.g. i = 7 gives "file00007.zip", so the names sort in number
  // order.
  std::snprintf(name, sizeof name, "file%05d.zip", i);
  return name;
}

// The directory of files and the list naming them (upper case, like most
// lists, while the files are lower case).
void MakeArea(const fs::path& dir, const fs::path& list_path) {
  fs::create_directories(dir);
  // A fixed seed gives the same list order on every run.
  std::mt19937 random(42);
  std::vector<int> order(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    order[static_cast<std::size_t>(i)] = i;
    // Sizes cycle through 0 to 976 bytes, e.g. file 1000 holds 23 bytes.
    std::ofstream(dir / FileName(i), std::ios::binary)
        << std::string(static_cast<std::size_t>(i % 977), 'x');
  }
  std::shuffle(order.begin(), order.end(), random);
  std::ofstream list(list_path, std::ios::binary);
  for (int i : order) {
    std::string name = FileName(i);
    // The list names are upper case and the files lower case, so every entry is found only if
    // names are matched without regard to case.
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    list << name << "  Utility number " << i << " for the modem, the archive and the BBS\r\n";
    // Gives each entry 0 to 3 continuation lines, e.g. entry 7 gets three.
    for (int k = 0; k < i % 4; ++k) {
      list << std::string(33, ' ') << "Continuation line " << k << " of the description\r\n";
    }
  }
}

// The floor: the list read in big blocks and cut at line ends, the
// directory read with a stat of each entry.
void Baseline(const fs::path& dir, const fs::path& list_path, long* work, Times* times) {
  const double start = WallSeconds();
  const double cpu_start = CpuSeconds();
  int fd = open(list_path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(65536);
  long lines = 0;
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    // The search runs only over the n bytes just read, and ++p steps past each newline before the
    // next memchr.
    for (const char* p = buffer.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', buffer.data() + n - p))) != nullptr;
         ++p) {
      ++lines;
    }
  }
  close(fd);
  DIR* d = opendir(dir.c_str());
  long bytes = 0;
  while (const dirent* entry = readdir(d)) {
    struct stat st;
    // readdir also returns entries such as "." and "..". S_ISREG skips them, so only file sizes
    // are summed.
    if (fstatat(dirfd(d), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) bytes += st.st_size;
  }
  closedir(d);
  *work = lines + bytes;
  times->Keep(WallSeconds() - start, CpuSeconds() - cpu_start);
}

void LoadAndScan(const fs::path& dir, const fs::path& list_path, Times* load, Times* total,
                 Times* dispose, long* found, long* peak_kb) {
  morvex::bench::PeakMemory peak;
  const double start = WallSeconds();
  const double cpu_start = CpuSeconds();
  morvex::FileListPtr list = morvex::LoadFileList(list_path.string(), dir.string());
  // Load and total share the same start, so `total` includes the load as well as the scan.
  load->Keep(WallSeconds() - start, CpuSeconds() - cpu_start);
  morvex::ScanDirectory(list.get());
  total->Keep(WallSeconds() - start, CpuSeconds() - cpu_start);
  *peak_kb = std::max(*peak_kb, peak.AddedKilobytes());
  *found = 0;
  // Counts entries left with a nonzero time after the scan; main exits with 1 unless this equals
  // kEntries.
  for (int i = 0; i < list->Count(); ++i) *found += list->At(i)->time != 0 ? 1 : 0;
  if (list->Count() != kEntries) std::printf("unexpected entry count %d\n", list->Count());
  // Freeing the list is timed apart from `total`, so its cost is not in the ratio.
  const double dispose_start = WallSeconds();
  const double dispose_cpu = CpuSeconds();
  list.reset();
  dispose->Keep(WallSeconds() - dispose_start, CpuSeconds() - dispose_cpu);
}

}  // namespace

int main() {
  std::random_device random;
  // A random suffix keeps runs that share the temporary directory from using the same area.
  const fs::path root = fs::temp_directory_path() / ("morvex_bench_" + std::to_string(random()));
  const fs::path dir = root / "files";
  const fs::path list_path = root / "FILES.BBS";
  double start = WallSeconds();
  MakeArea(dir, list_path);
  std::printf("area of %d files and a list of %jd bytes made in %.1f s\n", kEntries,
              static_cast<intmax_t>(fs::file_size(list_path)), WallSeconds() - start);

  Times baseline, load, total, dispose;
  long work = 0, found = 0, peak_kb = 0;
  // The baseline and the load alternate within each round, so both run with the same files in the
  // page cache.
  for (int round = 0; round < kRounds; ++round) {
    Baseline(dir, list_path, &work, &baseline);
    LoadAndScan(dir, list_path, &load, &total, &dispose, &found, &peak_kb);
  }
  std::printf("best of %d rounds, wall clock / processor time:\n", kRounds);
  std::printf("  baseline (read the list, list the directory with stat): %.1f / %.1f ms\n",
              baseline.wall * 1000, baseline.cpu * 1000);
  std::printf("  LoadFileList + ScanDirectory: %.1f / %.1f ms (load %.1f / %.1f ms), %ld found\n",
              total.wall * 1000, total.cpu * 1000, load.wall * 1000, load.cpu * 1000, found);
  std::printf("  disposing of the list afterwards: %.1f / %.1f ms\n", dispose.wall * 1000,
              dispose.cpu * 1000);
  std::printf("ratio %.2f wall clock, %.2f processor time (goal: at most 2.00)\n",
              total.wall / baseline.wall, total.cpu / baseline.cpu);
  morvex::bench::TableRow(
      "File list load and scan, " + morvex::bench::Thousands(kEntries) + " entries", total.cpu,
      "list read + directory stat", baseline.cpu, peak_kb);
  // The area is removed before returning, and the exit status reflects whether every entry was
  // found.
  fs::remove_all(root);
  return found == kEntries ? 0 : 1;
}
