// The known-files list of a big system: 200 file areas of 1,000 files each,
// names interleaving from area to area, as the file filter stage and INITPTR
// build it. Compared with sorting the same names once. Goal: building the
// list (KnownFilesCollector) within three times that sort, where inserting
// the entries one by one into the sorted list (AddKnownFile) grows with the
// square of the number of files. Also times reading and writing Morvex.KF.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "files/known_files.h"
#include "support/text.h"

namespace {

using morvex::bench::WallSeconds;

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

}  // namespace

int main() {
  const std::vector<std::unique_ptr<morvex::FileEntry>> entries = MakeEntries();
  double sort_time = 1e9, collect_time = 1e9, save_time = 1e9, load_time = 1e9;
  double one_by_one_time = 0;
  const char* dir_env = std::getenv("MORVEX_BENCH_DIR");
  const std::string dir = dir_env != nullptr ? dir_env : std::filesystem::temp_directory_path();
  const std::string file = dir + "/Morvex.KF";
  int32_t count = 0;
  for (int round = 0; round < kRounds; ++round) {
    double start = WallSeconds();
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& entry : entries) names.push_back(entry->name);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return morvex::CompareNoCase(a, b) < 0;
    });
    sort_time = std::min(sort_time, WallSeconds() - start);

    start = WallSeconds();
    morvex::KnownFilesCollector collector;
    for (const auto& entry : entries) collector.Add(*entry);
    std::unique_ptr<morvex::KnownFilesList> list = collector.Finish();
    collect_time = std::min(collect_time, WallSeconds() - start);
    count = list->Count();

    start = WallSeconds();
    if (morvex::WriteKnownFiles(*list, file) != 0) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    save_time = std::min(save_time, WallSeconds() - start);

    start = WallSeconds();
    std::unique_ptr<morvex::KnownFilesList> loaded = morvex::LoadKnownFiles(file);
    load_time = std::min(load_time, WallSeconds() - start);
    if (loaded->Count() != count) {
      std::fprintf(stderr, "read %d records of %d\n", loaded->Count(), count);
      return 1;
    }
  }
  {
    const double start = WallSeconds();
    morvex::KnownFilesList list;
    for (const auto& entry : entries) morvex::AddKnownFile(list, *entry);
    one_by_one_time = WallSeconds() - start;
  }
  std::printf("%d files offered, %d known\n", kAreas * kFilesPerArea, count);
  std::printf("sort of the names        %8.3f s\n", sort_time);
  std::printf("KnownFilesCollector      %8.3f s  (%.1f x the sort; goal 3)\n", collect_time,
              collect_time / sort_time);
  std::printf("AddKnownFile one by one  %8.3f s\n", one_by_one_time);
  std::printf("WriteKnownFiles          %8.3f s\n", save_time);
  std::printf("LoadKnownFiles           %8.3f s\n", load_time);
  return collect_time <= 3 * sort_time ? 0 : 1;
}
