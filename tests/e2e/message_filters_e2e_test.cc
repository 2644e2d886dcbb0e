// The real morvex binary running message filters over small systems that
// hold Squish bases and *.MSG directories side by side: conditions, actions,
// replies, where a scan starts and stops, and what the next run sees.
//
// The bases are written and read back with the program's own message base
// classes; everything in between is the binary's doing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/version.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"
#include "msgbase/squish_test_util.h"
#include "support/shared_file.h"
#include "testutil/english_texts.h"
#include "testutil/msg_file_image.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

// A report as standard error shows it.
std::string Report(const std::string& heading, const std::string& detail) {
  return English(kMsgErrorIn, {heading}) + "\n" + detail + "\n";
}
std::string FatalReport(const std::string& heading, const std::string& detail) {
  return English(kMsgFatalErrorIn, {heading}) + "\n" + detail + "\n";
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A message: each body text becomes a line ended by CR.
struct MessageFields {
  std::string subject;
  std::vector<std::string> body = {};
  std::string from = "Joe User";
  std::string to = "All";
  FidoAddress orig = {2, 5, 1, 0};
  uint32_t attr = 0;
};

Message Make(const MessageFields& fields) {
  Message message;
  message.subject = fields.subject;
  message.from = fields.from;
  message.to = fields.to;
  message.orig_addr = fields.orig;
  message.attr = fields.attr;
  for (const std::string& text : fields.body) message.lines.push_back(text + "\r");
  return message;
}

// A small system in a temporary directory: the binary, its configuration
// and the message bases (Squish bases and *.MSG directories), relative to
// the directory, which is the current one of the runs.
class FilterSystem {
 public:
  FilterSystem() : morvex_(InstallMorvexInto(dir_.path())) {
    fs::create_directories(dir_ / "tmp");
    options_.cwd = dir_.path();
    options_.env["TMP"] = dir_ / "tmp";
  }

  const TempDir& dir() const { return dir_; }
  RunOptions& options() { return options_; }

  // Writes the configuration: the common head, then `text`.
  void Configure(const std::string& text) {
    dir_.Write("morvex.Cfg", "ENGLISH\nMAINADDRESS 2:123/4\n" + text);
  }

  RunResult Run(const std::vector<std::string>& args = {}) {
    return RunProgramForTest(morvex_, args, options_);
  }

  std::string Log() const { return dir_.Read("morvex.Log"); }

  // The base at `path` (relative to the directory): a Squish base when the
  // name ends in ".sq", else a *.MSG directory (created when missing).
  std::unique_ptr<MessageBase> Open(const std::string& path) const {
    std::unique_ptr<MessageBase> base;
    if (IsSquish(path)) {
      base = std::make_unique<SquishBase>(dir_ / path);
    } else {
      fs::create_directories(dir_ / path);
      base = std::make_unique<MsgDirBase>(dir_ / path);
    }
    EXPECT_TRUE(base->Valid()) << path;
    EXPECT_TRUE(base->Acquire()) << path;
    return base;
  }

  void Put(const std::string& path, const std::vector<MessageFields>& list) const {
    std::unique_ptr<MessageBase> base = Open(path);
    for (const MessageFields& fields : list) {
      Message message = Make(fields);
      EXPECT_TRUE(base->WriteMessage(message)) << path;
    }
  }

  std::vector<std::unique_ptr<Message>> Messages(const std::string& path) const {
    std::unique_ptr<MessageBase> base = Open(path);
    std::vector<std::unique_ptr<Message>> messages;
    for (int32_t i = 1; i <= base->Count(); ++i) {
      messages.push_back(base->ReadMessage(i));
      EXPECT_NE(messages.back(), nullptr) << path << " " << i;
    }
    return messages;
  }

  std::vector<std::string> Subjects(const std::string& path) const {
    std::vector<std::string> subjects;
    for (const auto& message : Messages(path)) subjects.push_back(message ? message->subject : "?");
    return subjects;
  }

  int32_t LastRead(const std::string& path, int32_t user = 0) const {
    return Open(path)->GetLastRead(user);
  }

  // The file holding the last-read positions of a base.
  std::string LastReadFile(const std::string& path) const {
    return IsSquish(path) ? dir_ / (path + ".sql") : dir_ / (path + "/lastread");
  }

  // The names left in the temporary directory.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "tmp")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  static bool IsSquish(const std::string& path) {
    return path.size() > 3 && path.compare(path.size() - 3, 3, ".sq") == 0;
  }

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

// ---------------------------------------------------------------------------
// Conditions: one run, one filter per case, each copying what it matches
// into its own area, over a Squish and a *.MSG source alike.

// Every message comes from zone 3 but those whose subject begins with "o".
std::vector<MessageFields> ConditionMessages() {
  std::vector<MessageFields> messages = {
      {"a-b", {"alpha here", "and beta"}},
      {"b-c", {"beta there", "gamma too"}},
      {"b", {"only beta"}},
      {"a", {"only alpha"}},
      {"quoted 66", {"> one", "> two", "--- tear", "own"}},
      {"quoted 0", {"own", "words"}},
      {"quoted 100", {"> one", "> two"}},
      {"quoted 30", {"> 1", "> 2", "> 3", "4", "5", "6", "7", "8", "9", "10"}},
      {"o1", {"x"}, "Joe User", "All", {2, 320, 100, 0}},
      {"o2", {"x"}, "Joe User", "All", {2, 320, 100, 7}},
      {"o3", {"x"}, "Joe User", "All", {2, 320, 101, 0}},
      {"o4", {"x"}, "Joe User", "All", {1, 320, 100, 0}},
      {"Hello World", {"x"}},
      {"HELLO WORLD", {"x"}},
      {"Hello World again", {"x"}},
  };
  for (MessageFields& message : messages) {
    if (message.subject[0] != 'o') message.orig = {3, 5, 1, 0};
  }
  return messages;
}

TEST(MessageFiltersE2eTest, ConditionsSelectTheirMessagesInBothFormats) {
  struct Case {
    std::vector<std::string> condition;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"INCLUDE \"alpha\"", "EXCLUDE \"beta\"", "INCLUDE \"gamma\""}, {"b-c", "a"}},
      // An AND term after a miss is skipped: the result stays false.
      {{"INCLUDE \"zeta\"", "INCLUDE AND \"beta\""}, {}},
      {{"INCLUDE \"gamma\"", "INCLUDE AND \"beta\""}, {"b-c"}},
      {{"INCLUDE \"quoted\" SUBJECT", "INCLUDE AND \">50\" QUOTEPCT"}, {"quoted 66", "quoted 100"}},
      {{"INCLUDE \"quoted\" SUBJECT", "INCLUDE AND \"<10\" QUOTEPCT"}, {"quoted 0"}},
      {{"INCLUDE \"quoted\" SUBJECT", "INCLUDE AND \"20-40\" QUOTEPCT"}, {"quoted 30"}},
      {{"INCLUDE \"66-66\" QUOTEPCT"}, {"quoted 66"}},
      {{"INCLUDE \"2:320/100\" ORIGIN"}, {"o1", "o2"}},
      {{"INCLUDE \"2:0/0\" ORIGIN"}, {"o1", "o2", "o3"}},
      {{"INCLUDE EXACT \"HELLO WORLD\" SUBJECT"}, {"Hello World", "HELLO WORLD"}},
      {{"INCLUDE EXACT CASE \"HELLO WORLD\" SUBJECT"}, {"HELLO WORLD"}},
  };
  FilterSystem system;
  std::string config =
      "AREA SRC.MSG \"Source\" FE src_msg\n"
      "AREA SRC.SQ \"Source\" ME src.sq\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string out = "OUT" + std::to_string(i);
    config += "AREA " + out + " \"Out\" ML out" + std::to_string(i) + ".sq\n";
    config += "BEGINFILTER Case" + std::to_string(i) + "\nSCAN SRC.*\n";
    for (const std::string& line : cases[i].condition) config += line + "\n";
    config += "ACTION COPYTO " + out + "\nENDFILTER\n";
  }
  system.Configure(config);
  system.Put("src_msg", ConditionMessages());
  system.Put("src.sq", ConditionMessages());

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // SRC.MSG is scanned first (AreaList order), then SRC.SQ.
    std::vector<std::string> expected = cases[i].expected;
    expected.insert(expected.end(), cases[i].expected.begin(), cases[i].expected.end());
    EXPECT_EQ(system.Subjects("out" + std::to_string(i) + ".sq"), expected)
        << cases[i].condition.front();
  }
  // Both sources are examined to their end.
  EXPECT_EQ(system.LastRead("src_msg"), 15);
  EXPECT_EQ(system.LastRead("src.sq"), 15);
}

TEST(MessageFiltersE2eTest, DebugKludgesNameTheTermsThatMatched) {
  FilterSystem system;
  system.Configure(
      "ADDDEBUGKLUDGES\n"
      "AREA SRC \"Source\" FE src\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "BEGINFILTER Kludges\nSCAN SRC\n"
      "INCLUDE \">10\" QUOTEPCT\nINCLUDE AND \"alpha\"\nINCLUDE AND \"beta\"\n"
      "ACTION COPYTO OUT\nENDFILTER\n");
  system.Put("src", {{"a-b", {"> alpha", "beta"}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto copies = system.Messages("out.sq");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->GetKludge("KWRD:"), "ALPHA, BETA");
  EXPECT_EQ(copies[0]->GetKludge("QUOTE%:"), "50");
}

// ---------------------------------------------------------------------------
// Actions.

TEST(MessageFiltersE2eTest, MoveWithPublicThenCopyTreatsEveryMessageOnce) {
  FilterSystem system;
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "AREA ARCHIVE \"Archive\" ML archive.sq\n"
      "AREA SEEN \"Seen\" FL seen\n"
      "BEGINFILTER Mover\nSCAN NETMAIL\nINCLUDE \"move\" SUBJECT\n"
      "ACTION MOVETO ARCHIVE PUBLIC\nACTION COPYTO SEEN\nACTION DELETE\nENDFILTER\n");
  fs::create_directories(system.dir() / "seen");
  system.Put("netmail", {{"move one", {"1"}, "Joe", "Sysop", {2, 5, 1, 0}, kAttrPrivate},
                         {"move two", {"2"}},
                         {"keep three", {"3"}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;

  EXPECT_EQ(system.Subjects("netmail"), (std::vector<std::string>{"keep three"}));
  auto archived = system.Messages("archive.sq");
  auto seen = system.Messages("seen");
  ASSERT_EQ(archived.size(), 2u);
  ASSERT_EQ(seen.size(), 2u);
  // The moved copy lost its private bit; the copy made after it has it
  // again, and both name the area they came from.
  EXPECT_EQ(archived[0]->subject, "move one");
  EXPECT_EQ(archived[0]->attr & kAttrPrivate, 0u);
  EXPECT_EQ(seen[0]->subject, "move one");
  EXPECT_NE(seen[0]->attr & kAttrPrivate, 0u);
  EXPECT_EQ(archived[1]->subject, "move two");
  EXPECT_EQ(seen[1]->subject, "move two");
  for (const auto* copies : {&archived, &seen}) {
    for (const auto& message : *copies) EXPECT_EQ(message->GetKludge("AREA:"), "NETMAIL");
  }
  // The DELETE after the move would have hit the next message: it is
  // skipped, and said so, each time.
  const std::string location = English(kMsgMessageArea, {"NETMAIL"});
  EXPECT_EQ(r.err, Report(location, English(kMsgMessageAlreadyLeft, {"1", "DELETE"})) +
                       Report(location, English(kMsgMessageAlreadyLeft, {"1", "DELETE"})));
  const std::string log = system.Log();
  EXPECT_TRUE(Contains(log, English(kMsgMessagesMoved, {"2"}))) << log;
  EXPECT_TRUE(Contains(log, English(kMsgMessagesCopied, {"2"}))) << log;
  EXPECT_FALSE(Contains(log, English(kMsgMessagesDeleted, {"2"}))) << log;
  EXPECT_EQ(system.LastRead("netmail"), 1);
}

TEST(MessageFiltersE2eTest, AMoveThatTheTargetRefusesKeepsTheMessage) {
  FilterSystem system;
  system.Configure(
      "AREA FULL \"Full\" ML full.sq\n"
      "AREA SRC \"Source\" ME src.sq\n"
      "BEGINFILTER Mover\nSCAN SRC\nINCLUDE \"x\"\nACTION MOVETO FULL\nENDFILTER\n");
  system.Put("src.sq", {{"one", {"x"}}, {"two", {"x"}}});
  // A base whose data reaches the 4 GB a Squish offset can address: every
  // write into it fails with "file too large".
  system.Open("full.sq");
  PutFileU32(system.dir() / "full.sq.sqd", squish::kEndOfDataOffset, 0xFFFFFF00u);
  fs::resize_file(system.dir() / "full.sq.sqd", 0xFFFFFF00u);

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("src.sq"), (std::vector<std::string>{"one", "two"}));
  // Reported once: the second message is not tried.
  EXPECT_EQ(r.err, Report(English(kMsgMessageArea, {"SRC"}),
                          English(kMsgTargetWritesStopped,
                                  {"27 (File too large)", "FULL", system.dir() / "full.sq"})));
  EXPECT_FALSE(Contains(system.Log(), English(kMsgMessagesMoved, {"1"})));
  EXPECT_EQ(system.LastRead("src.sq"), 2);
}

TEST(MessageFiltersE2eTest, ForwardWithoutFromDefusesTheTrailerAndExpandsOnlyTheHeader) {
  FilterSystem system;
  system.Configure(
      "FORWARDHDR\n"
      "Forwarded from {OrgArea} ({OrgBaseType}), written by {OrgFrom}, to {DstArea}\n"
      "ENDTXT\n"
      "AREA ECHO \"Echo\" ME echo.sq\n"
      "AREADEF FWD \"Forwarded\" * LOCAL FTS1 fwd . (LOC) \"The Forwarding BBS\"\n"
      "BEGINFILTER Forward\nSCAN ECHO\nINCLUDE \"please\"\nACTION FORWARDTO FWD\nENDFILTER\n");
  fs::create_directories(system.dir() / "fwd");
  // The writer's text is passed on as written, also where it names
  // variables; so is a value the header puts in.
  system.Put("echo.sq", {{"please forward",
                          {"Hello {OrgSubject} from {DefaultPath}", "--- Tosser 1.0",
                           " * Origin: Far away (2:5/5)", "SEEN-BY: 5/5 6", "\x01PATH: 5/5"},
                          "Joe {OrgInitStr}"}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;

  auto forwarded = system.Messages("fwd");
  ASSERT_EQ(forwarded.size(), 1u);
  const Message& message = *forwarded[0];
  EXPECT_EQ(message.from, kProgramId);
  EXPECT_EQ(message.to, English(kMsgAddresseeAll));
  EXPECT_EQ(message.subject, "please forward");
  EXPECT_EQ(
      message.lines,
      (std::vector<std::string>{
          "Forwarded from ECHO (Squish), written by Joe {OrgInitStr}, to FWD\r",
          "Hello {OrgSubject} from {DefaultPath}\r", "-+- Tosser 1.0\r",
          " + Origin: Far away (2:5/5)\r", "\r", " * Origin: The Forwarding BBS (2:123/4)\r"}));
  // The message forwarded stays as it was.
  EXPECT_EQ(system.Messages("echo.sq")[0]->lines.size(), 5u);
  EXPECT_TRUE(Contains(system.Log(), English(kMsgMessagesForwarded, {"1"})));
}

TEST(MessageFiltersE2eTest, ExecuteGetsTheMessageOnlyThroughItsEnvironmentAndBodyFile) {
  FilterSystem system;
  // The command prints what it was given; a variable that is not set shows
  // as "-".
  system.dir().Write(
      "show.sh",
      "printf 'from=%s to=%s subject=%s origin=%s dest=%s written=%s\\n' \"${MSGFROM--}\" "
      "\"${MSGTO--}\" \"${MSGSUBJECT--}\" \"${MSGORIGIN--}\" \"${MSGDEST--}\" "
      "\"${MSGWRITTEN:+yes}\" >> seen.txt\n"
      "cat \"$MSGBODY\" >> bodies.txt\n"
      "printf '|' >> bodies.txt\n");
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "AREA ECHO \"Echo\" ME echo.sq\n"
      "BEGINFILTER Run\nSCAN *\nINCLUDE \"run\"\nACTION EXECUTE \"sh ./show.sh\"\n"
      "ACTION ACK\nENDFILTER\n");
  system.Put("netmail", {{"run $(touch injected) <x@y=z>",
                          {"first line", "second"},
                          "Joe `touch injected2`",
                          "Sysop",
                          {2, 5, 1, 3}}});
  system.Put("echo.sq", {{"", {"run without subject"}, "", ""}});
  // An inherited variable of the same name must not pass for the message's.
  system.options().env["MSGFROM"] = "inherited";

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.dir().Read("seen.txt"),
            "from=- to=- subject=- origin=2:5/1 dest=0:0/0 written=yes\n"
            "from=Joe `touch injected2` to=Sysop subject=run $(touch injected) *x*y*z* "
            "origin=2:5/1.3 dest=0:0/0 written=yes\n");
  EXPECT_FALSE(system.dir().Exists("injected"));
  EXPECT_FALSE(system.dir().Exists("injected2"));
  EXPECT_EQ(system.dir().Read("bodies.txt"), "run without subject\r|first line\rsecond\r|");
  // The body files are gone.
  EXPECT_EQ(system.TempFiles(), std::vector<std::string>{});
  // ACK changes nothing and says so once per message.
  EXPECT_EQ(Occurrences(r.err, English(kMsgActionNotSupported, {"acAckMsg"})), 2) << r.err;
  EXPECT_EQ(system.Subjects("netmail").size(), 1u);
  EXPECT_TRUE(Contains(system.Log(), English(kMsgCommandsRun, {"2"})));
}

// Environment variables F00, F01, ... holding `total` bytes of filler in
// all, none above the size one variable may have.
void SetFiller(RunOptions& options, std::size_t total) {
  for (auto it = options.env.begin(); it != options.env.end();) {
    it = it->first.size() == 3 && it->first[0] == 'F' ? options.env.erase(it) : std::next(it);
  }
  constexpr std::size_t kChunk = 100000;
  for (int i = 0; total > 0; ++i) {
    const std::size_t size = std::min(total, kChunk);
    options.env[(i < 10 ? "F0" : "F") + std::to_string(i)] = std::string(size, 'f');
    total -= size;
  }
}

TEST(MessageFiltersE2eTest, ACommandWithAnEnvironmentTooBigIsReportedWithNamesAndSizesOnly) {
  FilterSystem system;
  system.options().env["PASSWORD"] = "SECRETVALUE";
  // The most filler with which the program itself still starts, found by
  // trying (no filter yet): the command it starts gets more variables than
  // the program itself and cannot start.
  system.Configure("");
  std::size_t low = 0;
  std::size_t high = 16 << 20;
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    SetFiller(system.options(), middle);
    (system.Run().exit_code == 0 ? low : high) = middle;
  }
  SetFiller(system.options(), low - 16);
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "BEGINFILTER Run\nSCAN NETMAIL\nINCLUDE \"run\"\n"
      "ACTION EXECUTE \"echo the command started > started.txt\"\nENDFILTER\n");
  system.Put("netmail", {{"run", {"x"}, "Ann", "Sysop"}});

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(system.dir().Exists("started.txt"));
  EXPECT_EQ(r.err,
            Report(English(kMsgMessageArea, {"NETMAIL"}),
                   English(kMsgCommandNotStarted, {"7 (Argument list too long)", "/bin/sh"})));
  const std::string log = system.Log();
  EXPECT_TRUE(Contains(log, English(kMsgCommandEnvironment) + "\n")) << log.substr(0, 2000);
  EXPECT_TRUE(Contains(log, English(kMsgEnvironmentVariableSize, {"PASSWORD", "21"}) + "\n"));
  EXPECT_TRUE(Contains(log, English(kMsgEnvironmentVariableSize, {"F00", "100005"}) + "\n"));
  EXPECT_TRUE(Contains(log, English(kMsgEnvironmentVariableSize, {"MSGFROM", "12"}) + "\n"));
  EXPECT_TRUE(Contains(log, "bytes allocated for the environment.\n"));
  EXPECT_FALSE(Contains(log, "SECRETVALUE"));
  EXPECT_FALSE(Contains(log, "fff"));
  EXPECT_EQ(system.TempFiles(), std::vector<std::string>{});
  EXPECT_TRUE(Contains(log, English(kMsgCommandsRun, {"1"})));
}

TEST(MessageFiltersE2eTest, AnInterpreterThatCannotStartIsReportedWithoutTheEnvironment) {
  FilterSystem system;
  system.options().env["COMSPEC"] = system.dir() / "no-such-shell";
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "BEGINFILTER Run\nSCAN NETMAIL\nINCLUDE \"run\"\nACTION EXECUTE \"true\"\nENDFILTER\n");
  system.Put("netmail", {{"run", {"x"}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, Report(English(kMsgMessageArea, {"NETMAIL"}),
                          English(kMsgCommandNotStarted, {"2 (No such file or directory)",
                                                          system.dir() / "no-such-shell"})));
  EXPECT_FALSE(Contains(system.Log(), English(kMsgCommandEnvironment)));
}

// ---------------------------------------------------------------------------
// Replies.

TEST(MessageFiltersE2eTest, RepliesGoToTheEchoAreaOrTheNetmailAreaAndAreNotExaminedAgain) {
  FilterSystem system;
  system.dir().Write("reply.txt", "First line of the answer\n\n" + std::string(300, 'x') + "\n");
  system.Configure(
      "AREADEF GENERAL \"General\" * ECHO SQUISH general.sq . (LOC) \"The General BBS\"\n"
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      // Replies to every "help", written into the area scanned: they match
      // the condition themselves.
      "BEGINFILTER Helper\nSCAN GENERAL\nINCLUDE \"help\" SUBJECT\n"
      "REPLYWITH reply.txt\nREPHEADER\nVersion {VersionNumber}, {Unknown}\nENDTXT\n"
      "REPFOOTER\nBye\nENDTXT\nENDFILTER\n"
      // A private netmail reply to one of them.
      "BEGINFILTER Private\nSCAN GENERAL\nINCLUDE \"help 2\" SUBJECT\n"
      "REPLYWITH reply.txt\nREPLYAREA netmail\nREPLYATTR PVT\nREPLYFROM \"Helper Bot\"\n"
      "ENDFILTER\n"
      // A reply file that does not exist sends nothing and says nothing.
      "BEGINFILTER Nothing\nSCAN GENERAL\nINCLUDE \"help\"\nREPLYWITH missing.txt\n"
      "ENDFILTER\n");
  fs::create_directories(system.dir() / "netmail");
  system.Put("general.sq", {{"help 1", {"?"}, "Ann", "All", {2, 5, 1, 0}},
                            {"help 2", {"?"}, "Bob", "All", {2, 5, 2, 0}},
                            {"help 3", {"?"}, "Cid", "All", {2, 5, 3, 0}}});
  // The base keeps at most 3 messages: the replies written during the scan
  // must not push out messages the scan has yet to see.
  PutFileU32(system.dir() / "general.sq.sqd", squish::kMaxMessagesOffset, 3);

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto general = system.Messages("general.sq");
  ASSERT_EQ(general.size(), 6u);
  // The body as one text (the base wraps long lines when it reads them).
  const std::string body = "Version " + MorvexVersion() +
                           ", {Unknown}\rFirst line of the answer\r\r" + std::string(254, 'x') +
                           std::string(46, 'x') + "\rBye\r\r" +
                           " * Origin: The General BBS (2:123/4)\r";
  const char* const names[] = {"Ann", "Bob", "Cid"};
  for (int i = 0; i < 3; ++i) {
    const Message& original = *general[static_cast<std::size_t>(i)];
    const Message& reply = *general[static_cast<std::size_t>(3 + i)];
    EXPECT_EQ(reply.subject, original.subject);
    EXPECT_EQ(reply.to, names[i]);
    EXPECT_EQ(reply.from, kProgramId);
    EXPECT_EQ(reply.GetKludge("REPLY:"), original.GetKludge("MSGID:"));
    EXPECT_FALSE(reply.FindKludge("INTL "));
    EXPECT_EQ(reply.attr & (kAttrLocal | kAttrPrivate), uint32_t{kAttrLocal});
    std::string text;
    for (const std::string& line : reply.lines) text += line;
    EXPECT_EQ(text, body);
  }
  // The position covers the replies.
  EXPECT_EQ(system.LastRead("general.sq"), 6);

  auto netmail = system.Messages("netmail");
  ASSERT_EQ(netmail.size(), 1u);
  EXPECT_EQ(netmail[0]->subject, "help 2");
  EXPECT_EQ(netmail[0]->from, "Helper Bot");
  EXPECT_EQ(netmail[0]->to, "Bob");
  EXPECT_EQ(netmail[0]->dest_addr, (FidoAddress{2, 5, 2, 0}));
  EXPECT_EQ(netmail[0]->attr & (kAttrLocal | kAttrPrivate), uint32_t{kAttrLocal | kAttrPrivate});
  EXPECT_EQ(netmail[0]->lines.front(), "First line of the answer\r");
  EXPECT_TRUE(Contains(system.Log(), English(kMsgRepliesWritten, {"4", "0"})));

  // The next run finds nothing new.
  r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Messages("general.sq").size(), 6u);
  EXPECT_EQ(system.Messages("netmail").size(), 1u);
  EXPECT_EQ(Occurrences(system.Log(), English(kMsgRepliesWritten, {"4", "0"})), 1);
}

TEST(MessageFiltersE2eTest, TheRequestChainDeletesItsAnswerFileAndSendsNothingWithoutOne) {
  FilterSystem system;
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "BEGINFILTER Requests\nSCAN NETMAIL\nINCLUDE \"Allfix\" TO\n"
      "ACTION ALLFIX answer.txt\nREPLYWITH answer.txt DELPREV DELAFTER UUE\nENDFILTER\n");
  // An answer left behind from an earlier request is not sent again.
  system.dir().Write("answer.txt", "stale answer\n");
  system.Put("netmail", {{"morvex.zip", {}, "Ann", "Allfix"}, {"", {}, "Bob", "Allfix"}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(system.Messages("netmail").size(), 2u);
  EXPECT_FALSE(system.dir().Exists("answer.txt"));
  EXPECT_EQ(system.TempFiles(), std::vector<std::string>{});
  EXPECT_TRUE(Contains(system.Log(), English(kMsgFileRequestsHandled, {"2"})));
}

TEST(MessageFiltersE2eTest, AUuencodedReplyCarriesTheFileAsText) {
  FilterSystem system;
  system.dir().Write("file.bin", "Cat");
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "BEGINFILTER Send\nSCAN NETMAIL\nINCLUDE \"send\" SUBJECT\n"
      "REPLYWITH file.bin UUE\nACTION ALLFIX unused.txt\nENDFILTER\n");
  system.Put("netmail", {{"send", {}, "Ann", "Sysop", {2, 5, 1, 0}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto netmail = system.Messages("netmail");
  ASSERT_EQ(netmail.size(), 2u);
  // A filter answering file requests replies as "Morvex" and the address.
  EXPECT_EQ(netmail[1]->from, "Morvex 2:123/4");
  EXPECT_EQ(netmail[1]->lines,
            (std::vector<std::string>{"begin 644 file.bin\r", "#0V%T\r", "`\r", "end\r"}));
  EXPECT_TRUE(system.dir().Exists("file.bin"));
  EXPECT_EQ(system.TempFiles(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Messages written by other software.

TEST(MessageFiltersE2eTest, NetmailOfOtherSoftwareIsCopiedWithItsAddressesAndDates) {
  FilterSystem system;
  system.Configure(
      "AREA NETMAIL \"Netmail\" FN netmail\n"
      "AREA KEPT \"Kept\" FL kept\n"
      "BEGINFILTER Keep\nSCAN NETMAIL\nINCLUDE \"x\"\nACTION COPYTO KEPT\nENDFILTER\n");
  fs::create_directories(system.dir() / "kept");
  // Two netmails from 2:5/1 to this system, dated as other software dates
  // them (bytes 176-183 of the header); neither has FMPT or TOPT. The second
  // answers a message of another node.
  MsgFileFields netmail;
  netmail.orig_net = 5;
  netmail.orig_node = 1;
  netmail.dest_net = 123;
  netmail.dest_node = 4;
  netmail.date = "05 Mar 24  09:07:00";
  netmail.written = {5, 3, 2024, 9, 7, 0};
  netmail.arrived = {6, 3, 2024, 10, 11, 12};
  netmail.subject = "plain";
  netmail.text = "\x01INTL 2:123/4 2:5/1\r\x01MSGID: 2:5/1 0000abcd\rx\r";
  system.dir().Write("netmail/1.msg", MsgFileImage(netmail));
  netmail.subject = "a reply";
  netmail.text = "\x01INTL 2:123/4 2:5/1\r\x01REPLY: 2:9/9 12345678\rx\r";
  system.dir().Write("netmail/2.msg", MsgFileImage(netmail));

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  auto copies = system.Messages("kept");
  ASSERT_EQ(copies.size(), 2u);
  for (const auto& copy : copies) {
    EXPECT_EQ(copy->orig_addr, (FidoAddress{2, 5, 1, 0})) << copy->subject;
    EXPECT_EQ(copy->dest_addr, (FidoAddress{2, 123, 4, 0})) << copy->subject;
    EXPECT_FALSE(copy->FindKludge("TOPT ")) << copy->subject;
    EXPECT_FALSE(copy->FindKludge("FMPT ")) << copy->subject;
    EXPECT_EQ(copy->date_arrived, netmail.arrived) << copy->subject;
  }
  // The copies carry the dates where other software reads them.
  for (const char* name : {"kept/1.msg", "kept/2.msg"}) {
    const std::string image = system.dir().Read(name);
    EXPECT_EQ(StampAt(image, 176), netmail.written) << name;
    EXPECT_EQ(StampAt(image, 180), netmail.arrived) << name;
  }
}

// ---------------------------------------------------------------------------
// Where scans start and stop.

TEST(MessageFiltersE2eTest, PositionsCarryOverAndRescanStartsAgain) {
  FilterSystem system;
  system.Configure(
      "AREA MSG \"Msg\" FE msg\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "AREA SQ \"Squish\" ME sq.sq\n"
      "BEGINFILTER Copy\nSCAN MSG\nSCAN SQ\nINCLUDE \"x\"\nACTION COPYTO OUT\nENDFILTER\n");
  system.Put("msg", {{"m1", {"x"}}, {"m2", {"x"}}});
  system.Put("sq.sq", {{"s1", {"x"}}, {"s2", {"x"}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"m1", "m2", "s1", "s2"}));
  EXPECT_EQ(system.LastRead("msg"), 2);
  EXPECT_EQ(system.LastRead("sq.sq"), 2);
  // The area nobody scans is not touched.
  EXPECT_FALSE(fs::exists(system.LastReadFile("out.sq")) &&
               fs::file_size(system.LastReadFile("out.sq")) > 0);

  // Nothing new: the positions equal the counts and are not written again.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const char* base : {"msg", "sq.sq"}) {
    fs::last_write_time(system.LastReadFile(base), old_time);
  }
  r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("out.sq").size(), 4u);
  for (const char* base : {"msg", "sq.sq"}) {
    EXPECT_EQ(fs::last_write_time(system.LastReadFile(base)), old_time) << base;
  }
  EXPECT_EQ(Occurrences(system.Log(), English(kMsgMessagesCopied, {"4"})), 1);

  // A new message is the only one examined.
  system.Put("sq.sq", {{"s3", {"x"}}});
  r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("out.sq").back(), "s3");
  EXPECT_EQ(system.LastRead("sq.sq"), 3);

  // RESCAN examines everything again.
  r = system.Run({"-RESCAN"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("out.sq"),
            (std::vector<std::string>{"m1", "m2", "s1", "s2", "s3", "m1", "m2", "s1", "s2", "s3"}));
  EXPECT_EQ(system.LastRead("msg"), 2);
  EXPECT_EQ(system.LastRead("sq.sq"), 3);
}

TEST(MessageFiltersE2eTest, ADamagedMessageIsSkippedOnceAndABusyOneEndsTheScan) {
  FilterSystem system;
  system.Configure(
      "AREA BROKEN \"Broken\" FE broken\n"
      "AREA BUSY \"Busy\" ME busy.sq\n"
      "AREA CALM \"Calm\" ME calm.sq\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "BEGINFILTER Copy\nSCAN *\nUNSCAN OUT\nINCLUDE \"x\"\nACTION COPYTO OUT\nENDFILTER\n");
  const std::vector<MessageFields> three = {{"1", {"x"}}, {"2", {"x"}}, {"3", {"x"}}};
  system.Put("broken", three);
  system.Put("busy.sq", three);
  system.Put("calm.sq", three);
  // *.MSG: the second message file is 100 bytes, less than its header.
  // Squish: the second message is still being written by another program
  // (its index record has no frame yet).
  fs::resize_file(system.dir() / "broken/2.msg", 100);
  const std::string busy_index = system.dir() / "busy.sq.sqi";
  const uint32_t frame = FileU32(busy_index, squish::kIndexRecordSize);
  PutFileU32(busy_index, squish::kIndexRecordSize, 0);

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"1", "3", "1", "1", "2", "3"}));
  EXPECT_EQ(system.LastRead("broken"), 3);
  EXPECT_EQ(system.LastRead("busy.sq"), 1);
  EXPECT_EQ(system.LastRead("calm.sq"), 3);
  EXPECT_EQ(r.err, Report(English(kMsgMessageArea, {"BROKEN"}),
                          English(kMsgDamagedMessageSkipped,
                                  {"2", system.dir() / "broken",
                                   "3002 (" + English(kMsgReasonMsgFileTooShort) + ")"})));
  EXPECT_TRUE(Contains(system.Log(), English(kMsgMessageStillBeingWritten, {"2"}))) << system.Log();

  // The next run reports nothing again and repeats nothing; the busy area
  // goes on from its message once it is written.
  PutFileU32(busy_index, squish::kIndexRecordSize, frame);
  r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(system.Subjects("out.sq"),
            (std::vector<std::string>{"1", "3", "1", "1", "2", "3", "2", "3"}));
}

// A failure of a message base is reported with the base's path and the
// reason in words, also for the codes Morvex defines itself.
TEST(MessageFiltersE2eTest, AMissingMsgDirectoryIsNamedWithItsReason) {
  FilterSystem system;
  system.Configure(
      "AREA NET \"Netmail\" FN nowhere/netmail\n"
      "BEGINFILTER Kill\nSCAN NET\nINCLUDE \"x\"\nACTION DELETE\nENDFILTER\n");
  RunResult r = system.Run();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Contains(r.err, "nowhere/netmail")) << r.err;
  ASSERT_FALSE(English(kMsgReasonMsgDirMissing).empty());
  EXPECT_TRUE(Contains(r.err, English(kMsgReasonMsgDirMissing))) << r.err;
  EXPECT_EQ(r.err, FatalReport(English(kMsgMessageAreaHeading, {"NET"}),
                               English(kMsgCannotOpenBase,
                                       {system.dir() / "nowhere/netmail",
                                        "3 (" + English(kMsgReasonMsgDirMissing) + ")"})));
}

TEST(MessageFiltersE2eTest, DamagedSquishBasesAreNamedWithTheirReasons) {
  FilterSystem system;
  system.Configure(
      "AREA TORN \"Torn\" ME torn.sq\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "BEGINFILTER Copy\nSCAN TORN\nINCLUDE \"x\"\nACTION COPYTO OUT\nENDFILTER\n");
  system.Put("torn.sq", {{"1", {"x"}}, {"2", {"x"}}, {"3", {"x"}}});
  const std::string data = system.dir() / "torn.sq.sqd";
  const std::string index = system.dir() / "torn.sq.sqi";

  // The second message's frame has lost its signature: it cannot be read,
  // and the scan goes on after it.
  FlipFileByte(data, FileU32(index, squish::kIndexRecordSize));
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "torn.sq")) << r.err;
  EXPECT_TRUE(Contains(r.err, English(kMsgReasonSquishFrameSignature))) << r.err;
  EXPECT_EQ(r.err, Report(English(kMsgMessageArea, {"TORN"}),
                          English(kMsgDamagedMessageSkipped,
                                  {"2", system.dir() / "torn.sq",
                                   "2004 (" + English(kMsgReasonSquishFrameSignature) + ")"})));
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"1", "3"}));

  // The index file has lost its last record: the base is set right when it
  // is opened, which is reported once, and the run goes on.
  fs::resize_file(index, 2 * squish::kIndexRecordSize);
  r = system.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string repaired = English(kMsgSquishRepairedCount, {"2", "3"});
  EXPECT_TRUE(Contains(r.err, English(kMsgMessageBaseOfArea, {"TORN"}))) << r.err;
  EXPECT_TRUE(Contains(r.err, repaired)) << r.err;
  r = system.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Contains(r.err, repaired)) << r.err;
}

// Failures that used to pass in silence: a message that cannot be deleted,
// a last-read position that cannot be stored.
TEST(MessageFiltersE2eTest, AFailedDeleteAndAFailedPositionAreReported) {
  FilterSystem system;
  system.Configure(
      "AREA LINKS \"Links\" ME links.sq\n"
      "AREA HELD \"Held\" FE held\n"
      "BEGINFILTER Kill\nSCAN LINKS\nINCLUDE \"x\"\nACTION DELETE\nENDFILTER\n"
      "BEGINFILTER Look\nSCAN HELD\nINCLUDE \"x\"\n"
      "ACTION EXECUTE \"rm held/lastread && mkdir held/lastread\"\nENDFILTER\n");
  system.Put("links.sq", {{"1", {"x"}}, {"2", {"y"}}, {"3", {"y"}}});
  system.Put("held", {{"1", {"x"}}});
  // The frame of the second message is no message frame any more: the first
  // reads well, but unlinking it from its neighbour fails.
  morvex::testing::PutFileU16(system.dir() / "links.sq.sqd",
                              FileU32(system.dir() / "links.sq.sqi", squish::kIndexRecordSize) +
                                  squish::kFrameTypeOffset,
                              squish::kFrameBeingWritten);
  // While HELD is scanned, its LastRead file becomes a directory.

  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Open("links.sq")->Count(), 3);
  EXPECT_TRUE(Contains(
      r.err, Report(English(kMsgMessageArea, {"LINKS"}),
                    English(kMsgCannotDeleteMessage,
                            {"1", system.dir() / "links.sq",
                             "2005 (" + English(kMsgReasonSquishFrameType) + ")"}))))
      << r.err;
  EXPECT_TRUE(
      Contains(r.err, Report(English(kMsgMessageArea, {"HELD"}),
                             English(kMsgCannotStoreLastRead,
                                     {system.dir() / "held", "21 (Is a directory)"}))))
      << r.err;
}

// Another program holds a *.MSG area's LastRead file for more than a
// second: the area waits for the next run, instead of being scanned from
// its first message again.
TEST(MessageFiltersE2eTest, AnUnreadablePositionLeavesTheAreaForTheNextRun) {
  FilterSystem system;
  system.Configure(
      "AREA HELD \"Held\" FE held\n"
      "AREA FREE \"Free\" FE free\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "BEGINFILTER Copy\nSCAN HELD\nSCAN FREE\nINCLUDE \"x\"\nACTION COPYTO OUT\nENDFILTER\n");
  system.Put("held", {{"h1", {"x"}}, {"h2", {"x"}}});
  system.Put("free", {{"f1", {"x"}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  system.Put("held", {{"h3", {"x"}}});
  system.Put("free", {{"f2", {"x"}}});

  {
    SharedFile holder(system.dir() / "held/lastread", kSharedExclusive);
    ASSERT_TRUE(holder.is_open());
    r = system.Run();
  }
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, Report(English(kMsgMessageArea, {"HELD"}),
                          English(kMsgLastReadUnreadable,
                                  {system.dir() / "held", "16 (Device or resource busy)"})));
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"f1", "h1", "h2", "f2"}));
  EXPECT_EQ(system.LastRead("held"), 2);

  r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"f1", "h1", "h2", "f2", "h3"}));
}

// The LastRead file of a *.MSG area holds 16-bit numbers: a message
// numbered above 65535 ends the scan, each run, before it.
TEST(MessageFiltersE2eTest, MessageNumbersAbove65535WaitForRenumbering) {
  FilterSystem system;
  system.Configure(
      "AREA BIG \"Big\" FE big\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "BEGINFILTER Copy\nSCAN BIG\nINCLUDE \"x\"\nACTION COPYTO OUT\nENDFILTER\n");
  for (int number : {65534, 65535, 65536, 65537}) {
    MsgFileFields fields;
    fields.subject = std::to_string(number);
    fields.text = "x\r";
    system.dir().Write("big/" + std::to_string(number) + ".msg", MsgFileImage(fields));
  }
  const std::string renumber =
      Report(English(kMsgMessageArea, {"BIG"}),
             English(kMsgAreaNeedsRenumbering, {"65536", system.dir() / "big"}));
  for (int run = 1; run <= 2; ++run) {
    RunResult r = system.Run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, renumber) << run;
    EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"65534", "65535"})) << run;
    EXPECT_EQ(system.LastRead("big"), 2) << run;
  }
}

TEST(MessageFiltersE2eTest, ASignalKeepsThePositionReached) {
  FilterSystem system;
  system.Configure(
      "AREA SQ \"Squish\" ME sq.sq\n"
      "AREA OUT \"Out\" ML out.sq\n"
      "BEGINFILTER Copy\nSCAN SQ\nINCLUDE \"x\"\nACTION COPYTO OUT\nENDFILTER\n"
      "BEGINFILTER Stop\nSCAN SQ\nINCLUDE \"stop\" SUBJECT\n"
      "ACTION EXECUTE \"kill -TERM $PPID\"\nENDFILTER\n");
  system.Put("sq.sq", {{"stop", {"x"}}, {"2", {"x"}}, {"3", {"x"}}});
  RunResult r = system.Run();
  EXPECT_EQ(r.exit_code, 143) << r.err;
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"stop"}));
  EXPECT_EQ(system.LastRead("sq.sq"), 1);

  r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("out.sq"), (std::vector<std::string>{"stop", "2", "3"}));
}

// ---------------------------------------------------------------------------
// Filter blocks.

TEST(MessageFiltersE2eTest, AnAreaTheFilterMovesIntoIsNotScannedByIt) {
  FilterSystem system;
  system.Configure(
      "DEBUG\n"
      "AREA ARCHIVE \"Archive\" ML archive.sq\n"
      "AREA NEW \"New\" ME new.sq\n"
      "BEGINFILTER Archiver\nSCAN *\nINCLUDE \"old\" SUBJECT\nACTION MOVETO ARCHIVE\n"
      "ENDFILTER\n");
  system.Put("new.sq", {{"old one", {"x"}}, {"new one", {"x"}}});
  system.Put("archive.sq", {{"old archived", {"x"}}});
  RunResult r = system.Run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string location =
      English(kMsgFilterLinePrefix, {"Archiver", system.dir() / "morvex.Cfg"}) + "10";
  EXPECT_EQ(r.err, Report(location, English(kMsgWrittenAreaNotScanned, {"ARCHIVE"})));
  EXPECT_EQ(system.Subjects("archive.sq"), (std::vector<std::string>{"old archived", "old one"}));
  EXPECT_EQ(system.Subjects("new.sq"), (std::vector<std::string>{"new one"}));
  EXPECT_EQ(system.LastRead("archive.sq"), 0);
  EXPECT_EQ(system.LastRead("new.sq"), 1);

  // The DEBUG listing of the filter and of its use.
  const std::string log = system.Log();
  for (const std::string& line :
       {English(kMsgMessageFilterTitle, {"Archiver"}), English(kMsgAreasScanned),
        std::string("  NEW"), English(kMsgConditionLabel),
        std::string(" .Include Or Subject \"OLD\""), English(kMsgActionLabel),
        std::string(" .Move"), English(kMsgActionArgument, {"ARCHIVE"}), English(kMsgReplyNone),
        English(kMsgReplyAreaScanned), English(kMsgReplyAttributes, {"Loc"}),
        English(kMsgReplySenderDefault), English(kMsgEndOfFilter),
        English(kMsgFilterInUse, {"Archiver"}), English(kMsgScanPointerMoved, {"1"})}) {
    EXPECT_TRUE(Contains(log, line + "\n")) << line << "\n" << log;
  }
  EXPECT_FALSE(Contains(log, "  ARCHIVE\n")) << log;
}

TEST(MessageFiltersE2eTest, BlockErrorsStopTheRun) {
  struct Case {
    std::string block;
    int line;
    std::string detail;
  };
  const Case cases[] = {
      {"SCAN NETMAIL\nSCANN NETMAIL\n", 6, English(kMsgUnknownKeyword, {"SCANN"})},
      {"SCAN NETMAIL\nUNSCAN NET*\nINCLUDE \"x\"\nENDFILTER\n", 8, English(kMsgFilterScansNoArea)},
  };
  for (const Case& c : cases) {
    FilterSystem system;
    system.Configure("AREA NETMAIL \"Netmail\" FN netmail\nBEGINFILTER Broken\n" + c.block);
    RunResult r = system.Run();
    EXPECT_EQ(r.exit_code, 1) << c.block;
    const std::string location =
        English(kMsgFilterLinePrefix, {"Broken", system.dir() / "morvex.Cfg"}) +
        std::to_string(c.line);
    EXPECT_TRUE(Contains(r.err, FatalReport(location, c.detail))) << r.err;
  }
}

// A wrong area in a filter is found as soon as the configuration is read:
// the SOUP packet waiting to be imported is left as it is.
class TargetCheckSystem : public FilterSystem {
 public:
  TargetCheckSystem() {
    for (const char* directory : {"in", "newstest"}) fs::create_directories(dir() / directory);
    const std::string article = "Newsgroups: news.test\nSubject: waiting\n\nText\n";
    dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
    dir().Write("in/0000001.MSG", "#! rnews " + std::to_string(article.size()) + "\n" + article);
  }

  // Lines 1 to 7, then `rest` from line 8 on.
  RunResult Run(const std::string& rest) {
    Configure(
        "SOUPIMPORTPATH in\n"                                     // 3
        "AREA NETMAIL \"Netmail\" FN netmail\n"                   // 4
        "AREADEF news.test \"Test\" * NEWS FTS1 newstest . ()\n"  // 5
        "FILEAREA UPLOADS Uploads files.bbs files\n"              // 6
        "AREA FILENEWS \"File news\" FL filenews\n" +             // 7
        rest);
    return FilterSystem::Run();
  }

  bool PacketWaits() const {
    return dir().Exists("in/AREAS") && dir().Exists("in/0000001.MSG") &&
           Subjects("newstest").empty();
  }

  std::string Location(const std::string& filter, int line) const {
    return English(kMsgFilterLinePrefix, {filter, dir() / "morvex.Cfg"}) + std::to_string(line);
  }
};

TEST(MessageFiltersE2eTest, TargetsNamingNoAreaStopTheRunBeforeThePacketIsImported) {
  const std::string head = "BEGINFILTER Wrong\nSCAN NETMAIL\nINCLUDE \"x\"\n";  // 8 to 10
  struct Case {
    std::string rest;
    std::string filter;
    int line;
    std::string detail;
  };
  const Case cases[] = {
      {head + "ACTION MOVETO NOWHERE\nENDFILTER\n", "Wrong", 11,
       English(kMsgUnknownTargetArea, {"NOWHERE"})},
      {head + "ACTION DELETE\nACTION COPYTO NOWHERE\nENDFILTER\n", "Wrong", 12,
       English(kMsgUnknownTargetArea, {"NOWHERE"})},
      {head + "ACTION FORWARDTO NOWHERE FROM Robot\nENDFILTER\n", "Wrong", 11,
       English(kMsgUnknownTargetArea, {"NOWHERE"})},
      {head + "REPLYAREA NOWHERE\nENDFILTER\n", "Wrong", 11,
       English(kMsgUnknownMessageArea, {"NOWHERE"})},
      {"BEGINFILTER Wrong\nSCAN NETMAIL\nSCAN NOWHERE*\nINCLUDE \"x\"\nENDFILTER\n", "Wrong", 10,
       English(kMsgScanSelectsNoArea, {"NOWHERE*"})},
      {"BEGINFILEFILTER Files\nSCAN *\nSELECT NEW\nACTION ANNOUNCE NOWHERE\nENDFILTER\n", "Files",
       11, English(kMsgUnknownMessageArea, {"NOWHERE"})},
      {"BEGINFILEFILTER Files\nSCAN UPLOAD\nSELECT NEW\nACTION LIST new.txt\nENDFILTER\n", "Files",
       9, English(kMsgScanSelectsNoArea, {"UPLOAD"})},
  };
  for (const Case& c : cases) {
    TargetCheckSystem system;
    RunResult r = system.Run(c.rest);
    EXPECT_EQ(r.exit_code, 1) << c.rest;
    EXPECT_TRUE(Contains(r.err, FatalReport(system.Location(c.filter, c.line), c.detail)))
        << c.rest << r.err;
    EXPECT_TRUE(system.PacketWaits()) << c.rest;
  }

  // Every wrong target is named, the last one fatally.
  TargetCheckSystem system;
  RunResult r = system.Run(head + "ACTION MOVETO LOST\nENDFILTER\n" +
                           "BEGINFILEFILTER Files\nSCAN *\nSELECT NEW\n"
                           "ACTION ANNOUNCE NEWFILES\nENDFILTER\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Report(system.Location("Wrong", 11), English(kMsgUnknownTargetArea, {"LOST"})) +
                       FatalReport(system.Location("Files", 16),
                                   English(kMsgUnknownMessageArea, {"NEWFILES"})));
  EXPECT_TRUE(system.PacketWaits());
}

TEST(MessageFiltersE2eTest, TargetsMayBeDefinedAfterTheirFilter) {
  TargetCheckSystem system;
  fs::create_directories(system.dir() / "later");
  system.Put("netmail", {{"x marks it", {"x"}}});
  RunResult r = system.Run(
      "BEGINFILTER Copy\nSCAN NETMAIL\nINCLUDE \"x\"\nACTION COPYTO LATER\nENDFILTER\n"
      "AREA LATER \"Defined later\" FL later\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(system.Subjects("later"), (std::vector<std::string>{"x marks it"}));
  EXPECT_EQ(system.Subjects("newstest"), (std::vector<std::string>{"waiting"}));
}

}  // namespace
}  // namespace morvex::testing
