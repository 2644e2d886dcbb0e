// mvxdump -c, the integrity check, run as a sysop runs it on sound and
// damaged bases of both formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using morvex::testing::BuildDir;
using morvex::testing::RunOptions;
using morvex::testing::RunProgramForTest;
using morvex::testing::RunResult;
using morvex::testing::TempDir;

RunResult Mvxdump(const std::vector<std::string>& args, const std::string& cwd = "") {
  RunOptions options;
  options.cwd = cwd;
  return RunProgramForTest(BuildDir() + "/mvxdump", args, options);
}

// Writes two messages from Sysop to All with a one-line CR-terminated body, between Acquire and
// Release. A failed ASSERT returns from this helper only, not from the calling test.
void WriteMessages(MessageBase& base) {
  ASSERT_TRUE(base.Acquire()) << base.LastError();
  for (const char* subject : {"one", "two"}) {
    Message msg;
    msg.from = "Sysop";
    msg.to = "All";
    msg.subject = subject;
    msg.lines = {"Text\r"};
    ASSERT_TRUE(base.WriteMessage(msg)) << base.LastError();
  }
  base.Release();
}

std::string Bytes(const TempDir& dir, const std::string& name) { return dir.Read(name); }

TEST(MvxdumpCheck, SoundAndDamagedBasesOfBothFormats) {
  TempDir dir;
  {
    // The scope ends both base objects before their files are copied below.
    SquishBase squish(dir / "echo");
    WriteMessages(squish);
    std::filesystem::create_directories(dir / "net");
    MsgDirBase msg_dir(dir / "net");
    WriteMessages(msg_dir);
  }
  const std::string sound_sqd = Bytes(dir, "echo.sqd");
  // The second message of the *.Msg directory is in 2.msg, the file that one case damages.
  const std::string sound_msg = Bytes(dir, "net/2.msg");
  struct Case {
    const char* what;
    std::string path;
    std::function<void()> damage;
    int exit_code;
    std::string expected;  // a line of the output
  };
  // Each case gives the base to check, a change made to the freshly restored files, the expected
  // exit code and a line that must appear on standard output.
  const Case cases[] = {
      {"sound Squish base", dir / "echo", [] {}, 0, "echo: sound"},
      {"sound Squish base named with its extension", dir / "echo.sqd", [] {}, 0, "sound"},
      {"sound *.Msg directory", dir / "net", [] {}, 0, "net: sound"},
      {"Squish frame signature damaged",
       dir / "echo",
       [&] {
         std::string bytes = sound_sqd;
         // XOR with 0x55 changes the byte at kBaseHeaderSize whatever its value; the expected line
         // puts that frame at offset 256.
         bytes[squish::kBaseHeaderSize] ^= 0x55;  // the first frame's signature
         dir.Write("echo.sqd", bytes);
       },
       1, "problem: message 1: frame 256 lacks the frame signature"},
      {"*.Msg file of 100 bytes", dir / "net",
       [&] { dir.Write("net/2.msg", sound_msg.substr(0, 100)); }, 1,
       "problem: 2.msg: 100 bytes, shorter than the 190-byte header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are restored from the sound copies before every case, so each damage is checked
    // on its own.
    dir.Write("echo.sqd", sound_sqd);
    dir.Write("net/2.msg", sound_msg);
    c.damage();
    const RunResult result = Mvxdump({"-c", c.path});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out << result.err;
    if (c.exit_code != 0) {
      // Every failing case must also end with the ": unsound" verdict line.
      EXPECT_NE(result.out.find(": unsound"), std::string::npos) << result.out;
    }
  }
}

TEST(MvxdumpCheck, NotesAreMarkedAndKeepTheBaseSound) {
  TempDir dir;
  {
    std::filesystem::create_directories(dir / "net");
    MsgDirBase msg_dir(dir / "net");
    WriteMessages(msg_dir);
  }
  // The check reports an out-of-range last-read position as a note, not as a problem, so the exit
  // code stays 0.
  dir.Write("net/lastread", std::string("\x09\x00\x09\x00", 4));  // position 9 of 2
  const RunResult result = Mvxdump({"-c", dir / "net"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("note: last-read record 0: position 9"), std::string::npos)
      << result.out;
}

TEST(MvxdumpCheck, WrongCommandLines) {
  TempDir dir;
  // -c without a base, and -c together with -n, are both command-line errors with exit code 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-c"}, {"-c", "-n", "2", dir / "echo"}}) {
    const RunResult result = Mvxdump(args);
    EXPECT_EQ(result.exit_code, 2) << result.out << result.err;
  }
}

}  // namespace
}  // namespace morvex
