// The known-files list of a big system: 200 file areas of 1,000 files each,
// names interleaving from area to area, as the file filter stage and INITPTR
// build it. Compared with sorting the same names once. Goal: building the
// list (KnownFilesCollector) within three times that sort, where inserting
// the entries one by one into the sorted list (AddKnownFile) grows with the
// square of the number of files. Also times reading and writing Morvex.KF,
// and, for the table of `make bench`, the whole (build, write, read) against
// the sort plus writing and reading the same file in 64 KB blocks. Times are
// processor times (user + system).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "files/known_files.h"
#include "support/text.h"

namespace {

using morvex::bench::CpuSeconds;

constexpr int kAreas = 200;
constexpr int kFilesPerArea = 1000;
constexpr int kRounds = 5;

std::vector<std::unique_ptr<morvex::FileEntry>> MakeEntries() {
  std::mt19937 random(42);
  std::vector<std::unique_ptr<morvex::FileEntry>> entries;
  for (int area = 0; area < kAreas; ++area) {
    std::vector<std::string> names;
    for (int i = 0; i < kFilesPerArea; ++i) {
      names.push_back("FILE" + std::to_string(random() % 100000000) + ".ZIP");
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return morvex::CompareNoCase(a, b) < 0;
    });
    for (const std::string& name : names) {
      auto entry = std::make_unique<morvex::FileEntry>();
      entry->name = name;
      entry->size = static_cast<uint32_t>(random());
      entry->time = static_cast<uint32_t>(random());
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

// Writes `bytes` to `path` in 64 KB blocks, then reads them back the same way.
double BlockWriteAndRead(const std::string& path, const std::string& bytes) {
  constexpr size_t kBlock = 65536;
  std::vector<char> buffer(kBlock);
  const double start = CpuSeconds();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (size_t at = 0; at < bytes.size(); at += kBlock) {
    const size_t n = std::min(kBlock, bytes.size() - at);
    if (write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) std::abort();
  }
  close(fd);
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
  return CpuSeconds() - start;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main() {
  const std::vector<std::unique_ptr<morvex::FileEntry>> entries = MakeEntries();
  double sort_time = 1e9, collect_time = 1e9, save_time = 1e9, load_time = 1e9;
  double one_by_one_time = 0;
  const char* dir_env = std::getenv("MORVEX_BENCH_DIR");
  const std::string dir = dir_env != nullptr ? dir_env : std::filesystem::temp_directory_path();
  const std::string file = dir + "/Morvex.KF";
  int32_t count = 0;
  long peak_kb = 0;
  for (int round = 0; round < kRounds; ++round) {
    morvex::bench::PeakMemory peak;
    double start = CpuSeconds();
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) names.push_back(entry->name);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return morvex::CompareNoCase(a, b) < 0;
    });
    sort_time = std::min(sort_time, CpuSeconds() - start);

    start = CpuSeconds();
    morvex::KnownFilesCollector collector;
    for (const auto& entry : entries) collector.Add(*entry);
    std::unique_ptr<morvex::KnownFilesList> list = collector.Finish();
    collect_time = std::min(collect_time, CpuSeconds() - start);
    count = list->Count();

    start = CpuSeconds();
    if (morvex::WriteKnownFiles(*list, file) != 0) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    save_time = std::min(save_time, CpuSeconds() - start);

    start = CpuSeconds();
    std::unique_ptr<morvex::KnownFilesList> loaded = morvex::LoadKnownFiles(file);
    load_time = std::min(load_time, CpuSeconds() - start);
    if (loaded->Count() != count) {
      std::fprintf(stderr, "read %d records of %d\n", loaded->Count(), count);
      return 1;
    }
    peak_kb = std::max(peak_kb, peak.AddedKilobytes());
  }
  // The whole, as the best of each of its parts.
  const double whole_time = collect_time + save_time + load_time;
  const double baseline_time = sort_time + BlockWriteAndRead(file + ".plain", ReadWhole(file));
  std::filesystem::remove(file + ".plain");
  {
    const double start = CpuSeconds();
    morvex::KnownFilesList list;
    for (const auto& entry : entries) morvex::AddKnownFile(list, *entry);
    one_by_one_time = CpuSeconds() - start;
  }
  std::printf("%d files offered, %d known\n", kAreas * kFilesPerArea, count);
  std::printf("sort of the names        %8.3f s\n", sort_time);
  std::printf("KnownFilesCollector      %8.3f s  (%.1f x the sort; goal 3)\n", collect_time,
              collect_time / sort_time);
  std::printf("AddKnownFile one by one  %8.3f s\n", one_by_one_time);
  std::printf("WriteKnownFiles          %8.3f s\n", save_time);
  std::printf("LoadKnownFiles           %8.3f s\n", load_time);
  morvex::bench::TableRow("Known files, " + morvex::bench::Thousands(kAreas * kFilesPerArea) +
                              " files: build, write, read",
                          whole_time, "sort + 64 KB block write and read", baseline_time, peak_kb);
  return collect_time <= 3 * sort_time ? 0 : 1;
}
