/*
 * Checks UuencodeFile and UueOutputName. It covers the exact encoded text for both line ends, the
 * name on the begin line, how the output file is named, round trips through the system's uudecode,
 * error results and progress on a terminal. With with_eas set, the source's user extended
 * attributes follow as a second encoded file in the hold format. That file is made by an external
 * eautil tool that splits off and rejoins the attributes through a hold file in TMP. RunStateGuard
 * gives each test its own working directory, environment and captured console. Checks that need
 * uudecode are skipped when it is not installed.
 */
#include "filters/uuencode.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "filters/ea_hold.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"
#include "testutil/user_attributes.h"

namespace morvex {
namespace {

using namespace std::string_literals;
using morvex::testing::ReadFile;
using morvex::testing::RunStateGuard;
using morvex::testing::UserAttributes;
using morvex::testing::WriteFile;

// The system's uudecode (package sharutils), found before any test empties
// PATH; empty when it is not installed.
std::string FindUudecode() {
  // When PATH is unset, the search falls back to /usr/bin:/bin.
  const char* path = getenv("PATH");
  std::string list = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Using <= also examines the entry after the last colon. Empty entries (end == start) are
  // skipped instead of meaning the current directory.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string candidate = list.substr(start, end - start) + "/uudecode";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}
// Set during static initialisation, before any test changes PATH through its guard.
const std::string kUudecode = FindUudecode();

#define REQUIRE_UUDECODE()                                             \
  do {                                                                 \
    if (kUudecode.empty()) {                                           \
      GTEST_SKIP() << "uudecode (package sharutils) is not installed"; \
    }                                                                  \
  } while (false)

// The bytes of each encoded file of `texts`, decoded by the system's
// uudecode (one run of it for each); lines may end in CR alone, as in message
// bodies. nullopt for a text that uudecode refuses.
std::vector<std::optional<std::string>> UudecodeAll(const std::vector<std::string>& texts,
                                                    const std::string& scratch_dir) {
  // The decode directory is remade on each call, so no .out file from an earlier call can be taken
  // as a result.
  std::string dir = scratch_dir + "decode/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  for (size_t n = 0; n < texts.size(); ++n) {
    std::string text = texts[n];
    for (size_t i = 0; i < text.size(); ++i) {
      // A CR not followed by LF becomes LF so uudecode sees the line ends. CRLF pairs are left as
      // they are.
      if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = '\n';
    }
    WriteFile(dir + std::to_string(n) + ".uue", text);
  }
  morvex::testing::RunOptions options;
  options.cwd = dir;
  // One shell runs uudecode on 0.uue, 1.uue and so on until a number is missing. The uudecode path
  // arrives as $0, the first argument after the script. An input it refuses leaves no .out file,
  // which becomes nullopt below.
  morvex::testing::RunProgramForTest(
      "/bin/sh",
      {"-c", "n=0; while [ -f $n.uue ]; do \"$0\" -o $n.out $n.uue; n=$((n+1)); done", kUudecode},
      options);
  std::vector<std::optional<std::string>> decoded;
  for (size_t n = 0; n < texts.size(); ++n) {
    std::string out = dir + std::to_string(n) + ".out";
    decoded.push_back(std::filesystem::exists(out) ? std::optional(ReadFile(out)) : std::nullopt);
  }
  return decoded;
}

// Every line gets `end` after it, the last one included.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

void MakeExecutable(const std::string& path, const std::string& script) {
  WriteFile(path, script);
  // 0755 lets the fake tool scripts below be run.
  chmod(path.c_str(), 0755);
}

class UuencodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Progress is off unless a test turns it on.
    options_.show_progress = false;
    std::filesystem::create_directory(guard_.cwd / "tmp");
    // TMP points at an empty tmp/ directory, so TempDirIsEmpty can show whether a hold file was
    // left behind.
    guard_.SetEnv("TMP", guard_.cwd / "tmp/");
  }
  // Encodes with options_, keeping the result in result_; true on success.
  bool Uuencode(const std::string& source, const std::string& target) {
    result_ = UuencodeFile(source, target, options_);
    return result_.ok();
  }

  // Encodes `bytes`, stored as `name` in the current directory, into
  // `target` and returns the encoded text.
  std::string Encode(const std::string& name, const std::string& bytes,
                     const std::string& target = "out.uue") {
    WriteFile(guard_.cwd / name, bytes);
    EXPECT_TRUE(Uuencode(name, target)) << result_.error << " " << result_.file;
    EXPECT_EQ(result_.error, kUueOk);
    // The result is read under the name UueOutputName gives, which can differ from `target`.
    return ReadFile(guard_.cwd / UueOutputName(name, target));
  }

  std::optional<std::string> Decode(const std::string& text) {
    return UudecodeAll({text}, guard_.cwd.path())[0];
  }

  bool TempDirIsEmpty() { return std::filesystem::is_empty(guard_.cwd / "tmp"); }

  RunStateGuard guard_;
  UuencodeOptions options_;
  UuencodeResult result_;
};

TEST_F(UuencodeTest, StandardEncoding) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  std::string abc45;
  // 45 bytes fill exactly one full line, whose length character is 'M' (32 + 45). Traced: "abc" is
  // 0x61 0x62 0x63, which splits into the 6-bit groups 24, 22, 9, 35, and adding 32 gives "86)C".
  for (int i = 0; i < 15; ++i) abc45 += "abc";
  std::string encoded_abc45;
  for (int i = 0; i < 15; ++i) encoded_abc45 += "86)C";
  // A zero group is written as '`', not as a blank. A lone '`' line of length zero comes before
  // "end". The 46th byte starts a second line, "!80``", with its group padded.
  const std::vector<Case> cases = {
      {"", {"begin 644 data.bin", "`", "end"}},
      {"\0"s, {"begin 644 data.bin", "!````", "`", "end"}},
      {"\xff", {"begin 644 data.bin", "!_P``", "`", "end"}},
      {"Cat", {"begin 644 data.bin", "#0V%T", "`", "end"}},
      {abc45, {"begin 644 data.bin", "M" + encoded_abc45, "`", "end"}},
      {abc45 + "a", {"begin 644 data.bin", "M" + encoded_abc45, "!80``", "`", "end"}},
  };
  // Both the CRLF line end and a lone CR are checked, and the decode check turns lone CRs into LFs
  // first.
  for (const char* line_end : {"\r\n", "\r"}) {
    options_.line_end = line_end;
    for (const Case& c : cases) {
      std::string text = Encode("data.bin", c.bytes);
      EXPECT_EQ(text, Lines(c.lines, line_end)) << c.bytes.size() << " bytes";
      if (!kUudecode.empty()) {
        EXPECT_EQ(Decode(text), c.bytes) << c.bytes.size() << " bytes";
      }
    }
  }
}

TEST_F(UuencodeTest, BeginLineNames) {
  // A name with a blank is quoted. The 29 characters cover the 27-character begin line with its
  // CRLF and the first two data characters.
  EXPECT_EQ(Encode("my report.txt", "x").substr(0, 29), "begin 644 \"my report.txt\"\r\n!>");
  // A control character cannot break the encoded text.
  EXPECT_EQ(Encode("bad\r\nname\x7f", "x").substr(0, 27), "begin 644 bad__name_\r\n!>```");
  // The name is the source's own, without its directory.
  std::filesystem::create_directory(guard_.cwd / "sub");
  EXPECT_EQ(Encode("sub/Files.Bbs", "x").substr(0, 21), "begin 644 Files.Bbs\r\n");
  if (!kUudecode.empty()) {
    EXPECT_EQ(Decode(Encode("my report.txt", "data")), "data");
  }
}

TEST_F(UuencodeTest, OutputNames) {
  struct Case {
    const char* source;
    const char* target;
    const char* output;
  };
  const Case cases[] = {
      // ".UUE" (any case) is taken off the target.
      {"a.txt", "reply.UUE", "reply.uue"},
      {"a.txt", "reply.uue", "reply.uue"},
      {"a.txt", "Reply.UuE", "Reply.uue"},
      // A name with a three-letter extension is used as it is.
      {"a.txt", "/tmp/T00a1b2c.Tmp", "/tmp/T00a1b2c.Tmp"},
      {"a.txt", "reply.txt", "reply.txt"},
      {"a.txt", "reply.txt.UUE", "reply.txt"},
      {"a.txt", "x.ab", "x.ab.uue"},
      {"a.txt", "x.abcd", "x.abcd.uue"},
      {"a.txt", "reply", "reply.uue"},
      // Not longer than four characters: ".uue" is appended.
      {"a.txt", ".txt", ".txt.uue"},
      {"a.txt", "x.UUE", "x.uue"},
      {"a.txt", ".UUE", ".uue"},
      // No target: the source's name, without a four-character extension.
      {"/files/report.txt", "", "report.uue"},
      {"/files/report.c", "", "report.c.uue"},
      {"/files/report.jpeg", "", "report.jpeg.uue"},
      {"/files/report.tar.gz", "", "report.tar.gz.uue"},
      {"/files/README", "", "README.uue"},
      {"report.TXT", "", "report.uue"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UueOutputName(c.source, c.target), c.output) << c.source << " -> " << c.target;
  }
  // The file is written under that name.
  std::filesystem::create_directory(guard_.cwd / "files");
  WriteFile(guard_.cwd / "files/report.txt", "x");
  ASSERT_TRUE(Uuencode("files/report.txt", ""));
  EXPECT_TRUE(guard_.cwd.Exists("report.uue"));
  ASSERT_TRUE(Uuencode("files/report.txt", "files/Sent.UUE"));
  EXPECT_TRUE(guard_.cwd.Exists("files/Sent.uue"));
}

TEST_F(UuencodeTest, EveryLengthDecodesBack) {
  REQUIRE_UUDECODE();
  // The fixed seed makes the random bytes the same on every run.
  std::mt19937 random(6300);
  auto random_bytes = [&random](size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
  };
  std::vector<std::string> originals;
  std::vector<std::string> texts;
  // Every length from 1 to 200, several blocks of 11520 bytes, exactly two.
  std::vector<size_t> sizes;
  for (size_t size = 1; size <= 200; ++size) sizes.push_back(size);
  sizes.push_back(102400);
  sizes.push_back(2 * 11520);
  for (size_t size : sizes) {
    originals.push_back(random_bytes(size));
    texts.push_back(Encode("random.bin", originals.back()));
    // No blank after the begin line.
    EXPECT_EQ(texts.back().find(' ', 10), std::string::npos) << size << " bytes";
  }
  // All texts go through a single batch of uudecode runs.
  std::vector<std::optional<std::string>> decoded = UudecodeAll(texts, guard_.cwd.path());
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(decoded[i], originals[i]) << sizes[i] << " bytes";
  }
}

TEST_F(UuencodeTest, Failures) {
  // A missing source gives kUueErrorSource naming the source, and no output file is created.
  EXPECT_FALSE(Uuencode("missing.txt", "out.uue"));
  EXPECT_EQ(result_.error, kUueErrorSource);
  EXPECT_EQ(result_.file, "missing.txt");
  EXPECT_FALSE(guard_.cwd.Exists("out.uue"));

  WriteFile(guard_.cwd / "there.txt", "x");
  // An output directory that does not exist gives kUueErrorOutput naming the target.
  EXPECT_FALSE(Uuencode("there.txt", "no/such/dir/out.uue"));
  EXPECT_EQ(result_.error, kUueErrorOutput);
  EXPECT_EQ(result_.file, "no/such/dir/out.uue");

  EXPECT_TRUE(Uuencode("there.txt", "out.uue"));
  EXPECT_EQ(result_.error, kUueOk);
  // On success, `file` is left empty.
  EXPECT_EQ(result_.file, "");
}

TEST_F(UuencodeTest, Progress) {
  options_.show_progress = true;
  Encode("data.bin", std::string(20000, 'x'));
  EXPECT_EQ(guard_.console.out, "");  // not a terminal: nothing

  guard_.console.out.clear();
  guard_.console.terminal = true;
  Encode("data.bin", std::string(20000, 'x'));
  // Data lines written: 256 after the first block, 445 after the second.
  EXPECT_NE(guard_.console.out.find("\r256"), std::string::npos) << guard_.console.out;
  EXPECT_NE(guard_.console.out.find("\r445"), std::string::npos) << guard_.console.out;
  EXPECT_NE(guard_.console.out.find("Done uuencoding data.bin to out.uue\n"), std::string::npos);

  guard_.console.out.clear();
  options_.show_progress = false;
  Encode("data.bin", std::string(20000, 'x'));
  EXPECT_EQ(guard_.console.out, "");
}

// --- The attributes of the source as a second encoded file. ---

class UuencodeEaTest : public UuencodeTest {
 protected:
  void SetUp() override {
    UuencodeTest::SetUp();
    options_.with_eas = true;
    g.program_dir = morvex::testing::BuildDir() + "/";
  }

  // The two encoded files of `text`, separated by one empty line.
  static bool SplitOutput(const std::string& text, const std::string& line_end, std::string* file,
                          std::string* attributes) {
    // The first file ends with "end" and a line end, then one empty line follows. With CRLF, file
    // keeps up to at + 3 + 2 and the attributes start at at + 3 + 4, on "begin".
    std::string separator = "end" + line_end + line_end + "begin 644 ";
    size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    *file = text.substr(0, at + 3 + line_end.size());
    *attributes = text.substr(at + 3 + 2 * line_end.size());
    return true;
  }

  std::map<std::string, std::string> HeldIn(const std::string& hold_bytes) {
    std::vector<HeldAttribute> held;
    std::string error;
    EXPECT_TRUE(DecodeEaHold(hold_bytes, &held, &error)) << error;
    std::map<std::string, std::string> result;
    // DecodeEaHold refuses duplicate names, so building a map loses nothing.
    for (const HeldAttribute& attribute : held) result[attribute.name] = attribute.value;
    return result;
  }
};

TEST_F(UuencodeEaTest, AttributesFollowAsASecondFile) {
  // The test is skipped when the file system cannot store user extended attributes.
  if (!morvex::testing::UserAttributesSupported(guard_.cwd.path())) {
    GTEST_SKIP() << "the temporary file system keeps no user extended attributes";
  }
  REQUIRE_UUDECODE();
  const std::map<std::string, std::string> attributes = {
      {"user.test", "hello"}, {"user.mime_type", "text/plain"}, {"user.bin", "\0\r\n\xff"s}};
  std::string source = guard_.cwd / "Report Two.Txt";
  WriteFile(source, "the report\n");
  ASSERT_TRUE(morvex::testing::SetUserAttributes(source, attributes));

  for (const std::string line_end : {"\r\n", "\r"}) {
    options_.line_end = line_end;
    ASSERT_TRUE(Uuencode(source, "out.uue")) << result_.error;
    std::string file, held;
    ASSERT_TRUE(SplitOutput(guard_.cwd.Read("out.uue"), line_end, &file, &held));
    const std::string begin_file = "begin 644 \"Report Two.Txt\"" + line_end;
    // The second file is named "EAs.for." followed by the source's own name, quoted because of the
    // blank.
    const std::string begin_held = "begin 644 \"EAs.for.Report Two.Txt\"" + line_end;
    EXPECT_EQ(file.substr(0, begin_file.size()), begin_file);
    EXPECT_EQ(held.substr(0, begin_held.size()), begin_held);
    EXPECT_EQ(Decode(file), "the report\n");
    std::optional<std::string> hold_bytes = Decode(held);
    ASSERT_TRUE(hold_bytes.has_value());
    EXPECT_EQ(HeldIn(*hold_bytes), attributes);

    // The source keeps all its attributes after the split and the join, and no hold file is left
    // in TMP.
    EXPECT_EQ(UserAttributes(source), attributes);
    EXPECT_TRUE(TempDirIsEmpty());
  }
}

// With ProgramDir empty (the program was found along PATH) the tool is
// looked for along PATH, never in the current directory.
TEST_F(UuencodeEaTest, ToolAlongPathOnly) {
  std::filesystem::create_directory(guard_.cwd / "empty");
  WriteFile(guard_.cwd / "plain.txt", "x");
  // program_dir points at a directory without the tool, and PATH holds the build directory, so
  // encoding still succeeds. plain.txt has no attributes, so the held file decodes to an empty
  // hold list.
  g.program_dir = guard_.cwd / "empty/";
  guard_.SetEnv("PATH", guard_.cwd / "empty:" + morvex::testing::BuildDir());
  ASSERT_TRUE(Uuencode("plain.txt", "out.uue")) << result_.error;
  std::string file, held;
  ASSERT_TRUE(SplitOutput(guard_.cwd.Read("out.uue"), "\r\n", &file, &held));
  if (!kUudecode.empty()) {
    EXPECT_EQ(Decode(held), EncodeEaHold({}));
  }

  g.program_dir.clear();
  // An eautil exists in the current directory, but PATH names only the empty directory, so the
  // tool must not be found.
  MakeExecutable(guard_.cwd / "eautil", "#!/bin/sh\nexit 0\n");
  guard_.SetEnv("PATH", guard_.cwd / "empty");
  EXPECT_FALSE(Uuencode("plain.txt", "out.uue"));
  // A missing tool gives kUueErrorNoEaTool with no file named.
  EXPECT_EQ(result_.error, kUueErrorNoEaTool);
  EXPECT_EQ(result_.file, "");
  EXPECT_TRUE(TempDirIsEmpty());
  // The file itself is encoded all the same.
  EXPECT_EQ(guard_.cwd.Read("out.uue"), "begin 644 plain.txt\r\n!>```\r\n`\r\nend\r\n");
}

TEST_F(UuencodeEaTest, FailingTool) {
  WriteFile(guard_.cwd / "plain.txt", "x");
  std::filesystem::create_directory(guard_.cwd / "bin");
  g.program_dir = guard_.cwd / "bin/";

  // The split fails: code 4, no second file, the hold file removed.
  MakeExecutable(guard_.cwd / "bin/eautil", "#!/bin/sh\nexit 3\n");
  EXPECT_FALSE(Uuencode("plain.txt", "out.uue"));
  EXPECT_EQ(result_.error, kUueErrorSplit);
  EXPECT_EQ(result_.file, "plain.txt");
  EXPECT_EQ(guard_.cwd.Read("out.uue"), "begin 644 plain.txt\r\n!>```\r\n`\r\nend\r\n");
  EXPECT_TRUE(TempDirIsEmpty());

  // The tool cannot be started at all.
  MakeExecutable(guard_.cwd / "bin/eautil", "#!/no/such/interpreter\n");
  EXPECT_FALSE(Uuencode("plain.txt", "out.uue"));
  EXPECT_EQ(result_.error, kUueErrorSplit);

  // The join fails: still a success, but reported, and the hold file with
  // the attributes is kept.
  MakeExecutable(guard_.cwd / "bin/eautil",
                 "#!/bin/sh\ncase \"$3\" in /s) printf held > \"$2\"; exit 0;; esac\nexit 1\n");
  EXPECT_TRUE(Uuencode("plain.txt", "out.uue"));
  EXPECT_EQ(result_.error, kUueOk);
  // A failed join is only a warning on the error console. The kept hold file stays in tmp/, and
  // the message names its path.
  EXPECT_NE(guard_.console.err.find("Could not rejoin attributes!"), std::string::npos);
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(guard_.cwd / "tmp")) {
    kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0].string()), "held");
  EXPECT_NE(guard_.console.err.find(kept[0].string()), std::string::npos);
}

}  // namespace
}  // namespace morvex
