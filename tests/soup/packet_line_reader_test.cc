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

// Where each line starts, and whether a line with a given beginning starts
// at an offset: looked up in what was read ahead or, beyond it, in the file.
TEST(PacketLineReaderTest, KnowsItsPositionAndLooksAhead) {
  TempDir dir;
  const std::string far_line = "#! rnews 1\n";
  const std::string text = "#! rnews 3\nab\n\r\n#! rnews 1\rx" + std::string(200000, 'y') + "\n" +
                           far_line + "end";
  const std::string path = dir.Write("packet", text);
  SharedFile file(path, kSharedRead);
  PacketLineReader reader(file);
  std::string_view piece;
  bool cut = false;
  EXPECT_EQ(reader.position(), 0u);
  ASSERT_TRUE(reader.Next(&piece, &cut));
  EXPECT_EQ(reader.position(), 11u);
  const uint64_t far = text.size() - far_line.size() - 3;
  struct Case {
    uint64_t offset;
    bool begins;
  };
  const Case cases[] = {
      {11, false},  // the reading position: "ab"
      {14, false},  // after a line end, but "\r\n#!" is no separator
      {16, true},   // after CR LF
      {17, false},  // inside a line
      {10, false},  // before the reading position
      {far, true},  // far beyond what was read ahead
      {far + 1, false},
      {text.size(), true},  // the end of the file
      {text.size() + 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reader.LineBeginsAt(c.offset, "#! rnews "), c.begins) << c.offset;
  }
  // Looking ahead does not disturb reading.
  std::vector<uint64_t> starts;
  while (reader.Next(&piece, &cut)) starts.push_back(reader.position());
  EXPECT_EQ(starts.front(), 14u);
  EXPECT_EQ(starts[1], 16u);
  EXPECT_EQ(starts.back(), text.size());
  EXPECT_EQ(piece, "end");
}

}  // namespace
}  // namespace morvex
