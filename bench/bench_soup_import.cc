// SOUP import speed: a news packet of about 50 MB (rnews batch, articles of
// about 3 KB with the usual header lines) imported with ImportFile into an
// empty Squish area, as a ratio against the least an import has to do,
// measured in the same run: reading the packet in 64 KB blocks with plain
// read(), then writing the same messages (as the import made them, held in
// memory) into an empty Squish base. Goal: within 3x. For comparison also
// against a plain copy of the packet in 64 KB blocks and with one write() per
// article. Times are processor times (user + system), the best of three
// rounds.
//
// Usage: bench_soup_import [MEGABYTES] [DIRECTORY]   (defaults 50 and
// $MORVEX_BENCH_DIR, else $TMPDIR, else /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "areas/area.h"
#include "bench_util.h"
#include "config/globals.h"
#include "msgbase/squish_base.h"
#include "soup/soup_importer.h"
#include "support/shared_file.h"

namespace {

using morvex::bench::CpuSeconds;

// One article of the packet; `n` varies its texts.
std::string Article(int n) {
  const std::string id = std::to_string(n);
  std::string article =
      "Path: news.example.net!feed.example.org!news.example.com!not-for-mail\n"
      "From: Poster Number " +
      id + " <poster" + id +
      "@example.com>\n"
      "Newsgroups: comp.os.os2.misc,comp.os.os2.apps\n"
      "Subject: Re: Benchmark article number " +
      id +
      "\n"
      "Date: Tue, 5 Mar 1996 09:07:00 GMT\n"
      "Organization: Example Net\n"
      "Lines: 36\n"
      "Message-ID: <bench." +
      id +
      "@news.example.net>\n"
      "References: <bench." +
      std::to_string(n / 2) +
      "@news.example.net>\n"
      "NNTP-Posting-Host: dial" +
      std::to_string(n % 100) +
      ".example.net\n"
      "X-Newsreader: Yarn 0.89\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=ISO-8859-1\n"
      "Content-Transfer-Encoding: 8bit\n"
      "\n";
  for (int line = 0; line < 36; ++line) {
    article += "Line " + std::to_string(line) +
               " of the article body, long enough to look like ordinary text here.\n";
  }
  return article;
}

// Writes the packet; *sizes receives the size of each article with its
// separator line.
size_t WritePacket(const std::string& path, size_t megabytes, std::vector<size_t>* sizes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  size_t total = 0;
  for (int n = 0; total < megabytes * 1000000; ++n) {
    const std::string article = Article(n);
    const std::string separator = "#! rnews " + std::to_string(article.size()) + "\n";
    out << separator << article;
    sizes->push_back(separator.size() + article.size());
    total += sizes->back();
  }
  return total;
}

// Reads `from` in 64 KB blocks and writes the same bytes to `to`: in the
// same blocks, or (with `pieces`) one write() per piece.
double PlainCopy(const std::string& from, const std::string& to,
                 const std::vector<size_t>* pieces) {
  std::vector<char> buffer(65536);
  std::string pending;
  size_t next = 0;
  const double start = CpuSeconds();
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) std::abort();
    if (n == 0) break;
    if (pieces == nullptr) {
      if (write(out, buffer.data(), static_cast<size_t>(n)) != n) std::abort();
      continue;
    }
    pending.append(buffer.data(), static_cast<size_t>(n));
    size_t done = 0;
    while (next < pieces->size() && pending.size() - done >= (*pieces)[next]) {
      const size_t piece = (*pieces)[next++];
      if (write(out, pending.data() + done, piece) != static_cast<ssize_t>(piece)) std::abort();
      done += piece;
    }
    pending.erase(0, done);
  }
  close(in);
  close(out);
  return CpuSeconds() - start;
}

// Reads `packet` in 64 KB blocks, then writes `messages` into a new Squish
// base at `base_path`.
double ReadBlocksAndWriteSquish(const std::string& packet, const std::string& base_path,
                                std::vector<std::unique_ptr<morvex::Message>>& messages) {
  using namespace morvex;
  for (const char* extension : {".sqd", ".sqi", ".sql"}) {
    std::filesystem::remove(base_path + extension);
  }
  std::vector<char> buffer(65536);
  const double start = CpuSeconds();
  int in = open(packet.c_str(), O_RDONLY);
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) std::abort();
    if (n == 0) break;
  }
  close(in);
  std::unique_ptr<MessageBase> base;
  if (!SquishBase::Create(base_path, bench::kRunBaseOptions, &base).ok() || !base->Acquire()) {
    std::abort();
  }
  for (std::unique_ptr<Message>& message : messages) {
    if (!base->WriteMessage(*message)) std::abort();
  }
  base->Release();
  base.reset();
  return CpuSeconds() - start;
}

// The messages of the Squish base at `base_path`.
std::vector<std::unique_ptr<morvex::Message>> ReadAll(const std::string& base_path) {
  using namespace morvex;
  std::vector<std::unique_ptr<Message>> messages;
  std::unique_ptr<MessageBase> base;
  if (!SquishBase::Create(base_path, bench::kRunBaseOptions, &base).ok() || !base->Acquire()) {
    std::abort();
  }
  for (int32_t i = 1; i <= base->Count(); ++i) messages.push_back(base->ReadMessage(i));
  base->Release();
  return messages;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvex;
  const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 50;
  const char* tmp = std::getenv("MORVEX_BENCH_DIR");
  if (tmp == nullptr) tmp = std::getenv("TMPDIR");
  std::filesystem::path root = argc > 2 ? argv[2] : (tmp ? tmp : "/tmp");
  std::filesystem::path dir = root / ("morvex-bench-soup-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string packet = (dir / "0000001.MSG").string();
  const std::string copy = (dir / "copy").string();
  const std::string base_path = (dir / "area").string();
  const std::string baseline_path = (dir / "baseline").string();

  // The language files beside the program's build directory, as a run has.
  const std::filesystem::path program = std::filesystem::absolute(argv[0]).parent_path();
  g.program_dir = program.parent_path().string() + "/";
  g.settings.main_address = {2, 320, 100, 0};

  std::vector<size_t> articles;
  const size_t bytes = WritePacket(packet, megabytes, &articles);
  constexpr int kRounds = 3;
  double best_import = 1e9, best_baseline = 1e9, best_plain = 1e9, best_per_article = 1e9;
  int imported = 0;
  long peak_kb = 0;
  std::vector<std::unique_ptr<Message>> messages;
  for (int round = 0; round < kRounds; ++round) {
    for (const char* extension : {".sqd", ".sqi", ".sql"}) {
      std::filesystem::remove(base_path + extension);
    }
    Area area;
    if (!area.ParseDefinition("AREADEF comp.os.os2.misc \"Bench\" * NEWS SQUISH " + base_path +
                              " . ()")) {
      return 1;
    }
    morvex::bench::PeakMemory peak;
    const double start = CpuSeconds();
    if (!area.OpenBase()) return 1;
    {
      SharedFile file(packet, kSharedRead);
      FileImport result = ImportFile(area, file, 'u', "comp.os.os2.misc", nullptr);
      if (!result.complete || result.failed != 0) return 1;
      imported = result.imported;
    }
    area.CloseBase();
    best_import = std::min(best_import, CpuSeconds() - start);
    peak_kb = std::max(peak_kb, peak.AddedKilobytes());
    if (messages.empty()) messages = ReadAll(base_path);
    best_baseline =
        std::min(best_baseline, ReadBlocksAndWriteSquish(packet, baseline_path, messages));
    best_plain = std::min(best_plain, PlainCopy(packet, copy, nullptr));
    best_per_article = std::min(best_per_article, PlainCopy(packet, copy, &articles));
  }
  std::printf("SOUP import of %.1f MB (%d articles) into a Squish area, best of %d\n",
              static_cast<double>(bytes) / 1e6, imported, kRounds);
  std::printf("ImportFile: %7.3f s  %6.2f us/article\n", best_import, 1e6 * best_import / imported);
  std::printf("64 KB block read + Squish write:   %7.3f s  ratio %.2f  (goal 3)\n",
              best_baseline, best_import / best_baseline);
  std::printf("plain read+write, 64 KB blocks:    %7.3f s  ratio %.2f\n", best_plain,
              best_import / best_plain);
  std::printf("plain read+write, one per article: %7.3f s  ratio %.2f\n", best_per_article,
              best_import / best_per_article);
  char workload[64];
  std::snprintf(workload, sizeof workload, "SOUP import, %.0f MB", static_cast<double>(bytes) / 1e6);
  morvex::bench::TableRow(workload, best_import, "64 KB block read + Squish write", best_baseline,
                          peak_kb);
  std::filesystem::remove_all(dir);
  return 0;
}
