#include "soup/packet_line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/shared_file.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::TempDir;

struct Piece {
  std::string text;
  bool cut;
  friend bool operator==(const Piece&, const Piece&) = default;
};

std::vector<Piece> ReadWithReader(const std::string& path) {
  std::vector<Piece> pieces;
  SharedFile file(path, kSharedRead);
  PacketLineReader reader(file);
  std::string_view piece;
  bool cut = false;
  while (reader.Next(&piece, &cut)) pieces.push_back({std::string(piece), cut});
  EXPECT_EQ(reader.error(), 0);
  return pieces;
}

std::vector<Piece> ReadWithReadLine(const std::string& path) {
  std::vector<Piece> pieces;
  SharedFile file(path, kSharedRead);
  while (!file.Eof()) {
    std::string line = file.ReadLine(16384);
    pieces.push_back({line, file.line_cut()});
  }
  return pieces;
}

// The reader gives the lines SharedFile::ReadLine gives, at the places where
// its 64 KB buffer and the 16 KB pieces meet.
TEST(PacketLineReaderTest, GivesTheLinesOfReadLine) {
  TempDir dir;
  const std::string k16(16384, 'x');
  std::vector<std::string> cases = {
      "",
      "one",
      "one\ntwo\r\nthree\rfour\n\n\r\n",
      "last line\x1a\x1a",
      "\x1a",
      k16 + "\n" + k16 + "y\n" + k16 + k16 + k16 + "\r\nz",
      std::string(65535, 'a') + "\r\nb",
      std::string(65536, 'a') + "\r\nb",
      std::string(65535, 'a') + "\r",
      std::string(65534, 'a') + "\n\n\n",
      std::string(100000, 'n'),
  };
  std::mt19937 random(7);
  for (int n = 0; n < 20; ++n) {
    std::string text;
    const int lines = static_cast<int>(random() % 3000);
    for (int i = 0; i < lines; ++i) {
      text += std::string(random() % 60 == 0 ? 20000 : random() % 120, 'a' + i % 26);
      const char* ends[] = {"\n", "\r\n", "\r", "\n\r", "\x1a\n"};
      text += ends[random() % 5];
    }
    cases.push_back(text);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string path = dir.Write("case" + std::to_string(i), cases[i]);
    EXPECT_EQ(ReadWithReader(path), ReadWithReadLine(path)) << "case " << i;
  }
}

}  // namespace
}  // namespace morvex
