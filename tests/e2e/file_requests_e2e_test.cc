// The real morvex binary answering file requests: a request message in a
// netmail area meets a message filter whose ALLFIX or ALLFIXMORE action
// searches the request areas and writes the answer file, which REPLYWITH
// sends back to the requester.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/message_ids.h"
#include "e2e/file_services_e2e_util.h"
#include "msgbase/msg_dir_base.h"
#include "support/dates.h"
#include "support/find_file.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

// The date an answer shows for a file: that of the time stamp a directory
// search reports (its creation where the file system keeps one), in the
// default pattern jj/mm/aa.
std::string AnswerDate(const std::string& path) {
  SearchRecord record;
  EXPECT_TRUE(FindFirstFile(&record, kAttrNormal, path)) << path;
  // The upper 16 bits of the stamp hold a packed date: day in bits 0 to 4, month in bits 5 to 8
  // and years since 1980 in bits 9 to 15. A year field of 1 therefore gives 1981.
  const uint32_t date = record.time_stamp >> 16;
  return FormatDate("jj/mm/aa", static_cast<int>(date & 0x1F), static_cast<int>((date >> 5) & 0x0F),
                    1980 + static_cast<int>(date >> 9));
}

// Three text blocks, each ended by ENDTXT. The header opens each answer with the sender, the
// addressee and the area of the request. The more text follows a list that was cut short. The
// footer closes the answer with the counts.
constexpr const char kTemplates[] =
    "AFXFOUNDHDR\n"
    "Hello {OrgFrom}, you asked {OrgTo} in {OrgArea} for {AfxRequest}:\n"
    "ENDTXT\n"
    "AFXMORETOCOME\n"
    "More files match: ask again with MoreFix.\n"
    "ENDTXT\n"
    "AFXFOUNDFTR\n"
    "{AfxFilesFound} files listed, {AfxFilesSearched} searched.\n"
    "ENDTXT\n";

// ALLFIX for requests to FileFix, ALLFIXMORE for those to MoreFix; the
// answers stay in answer.txt and more.txt.
constexpr const char kKeepAnswers[] =
    "BEGINFILTER Requests\nSCAN NETMAIL\nINCLUDE \"FileFix\" TO EXACT\n"
    "ACTION ALLFIX answer.txt\nENDFILTER\n"
    "BEGINFILTER More\nSCAN NETMAIL\nINCLUDE \"MoreFix\" TO EXACT\n"
    "ACTION ALLFIXMORE more.txt\nENDFILTER\n";

// Builds on the file-service fixture: it writes request messages into a netmail directory base,
// writes the configuration for each run and reads the answer files back.
class FileRequestsE2eTest : public FileServicesE2eTest {
 protected:
  // The netmail base is a directory that must exist before Request can write into it.
  FileRequestsE2eTest() { std::filesystem::create_directories(dir_ / "netmail"); }

  // The entry line of a file present in the area, with its size in bytes.
  std::string Line(const std::string& tag, const std::string& name, int size,
                   const std::string& description = "A file") const {
    // EntryLine pads the name to 12 characters and the date and size to column 33, and the
    // description follows.
    return EntryLine(
        name,
        AnswerDate(PathOf(tag, name)) + " - " + EnglishCp850(kMsgSizeBytes, {std::to_string(size)}),
        description);
  }

  // A request from Ann (or `from`) at 2:5/1 in the netmail area.
  void Request(const std::string& to, const std::string& subject, const std::string& from = "Ann") {
    // The base is acquired before the write and released after it.
    MsgDirBase base(dir_ / "netmail");
    ASSERT_TRUE(base.Valid() && base.Acquire());
    Message message;
    message.from = from;
    message.to = to;
    message.subject = subject;
    // The reply's destination address is checked against this origin.
    message.orig_addr = {2, 5, 1, 0};
    message.lines = {"Please\r"};
    ASSERT_TRUE(base.WriteMessage(message));
    base.Release();
  }

  RunResult Run(const std::string& rest) {
    // The configuration is rewritten on every call, so a later Run keeps nothing of an earlier
    // one's settings. It holds the file areas declared so far, then the templates, then `rest`,
    // which carries the filters and extra settings.
    dir_.Write("morvex.Cfg",
               "ENGLISH\nMAINADDRESS 2:123/4\n"
               "AREA NETMAIL \"Netmail\" FN " +
                   dir_.path() + "netmail\n" + areas_ + "AFXSCAN *\n" + kTemplates + rest);
    return RunProgramForTest(morvex_, {}, options_);
  }

  // The answer file's lines (each ended by LF, which is checked).
  std::vector<std::string> Answer(const std::string& name) const {
    const std::string text = dir_.Read(name);
    // A last line without LF would be dropped by the split below, so its ending is checked here.
    EXPECT_TRUE(text.empty() || text.back() == '\n') << name;
    EXPECT_FALSE(Contains(text, "\r")) << name;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each line is the text between `start` and the next LF: "a\nb\n" gives {"a", "b"}.
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // The lines of `count` files FILEnn.ZIP from `first` on, of size nn.
  std::vector<std::string> Files(const std::string& tag, int first, int count) const {
    std::vector<std::string> lines;
    // Each entry is followed by an empty line, as the answer separates its entries.
    for (int n = first; n < first + count; ++n) {
      lines.push_back(Line(tag, Name(n), n));
      lines.emplace_back();
    }
    return lines;
  }
  // Numbers below 10 get a zero, so all the names have the same width: 5 gives FILE05.ZIP and 12
  // gives FILE12.ZIP.
  static std::string Name(int n) {
    return (n < 10 ? "FILE0" : "FILE") + std::to_string(n) + ".ZIP";
  }
};

// The parts are concatenated in the order given.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

// The start of the answer's first line for Ann's requests to FileFix; the request's patterns and a
// colon follow.
const std::string kHeader = "Hello Ann, you asked FileFix in NETMAIL for ";

// Subject "file" becomes the pattern FILE*. The 32 searched entries are all of AREA1: FILE01 to
// FILE30, OTHER.ZIP and README.TXT. AREA2's FILE99.ZIP is neither listed nor counted.
TEST_F(FileRequestsE2eTest, AllfixListsTheFirst20AndStopsSearchingThere) {
  FileArea("AREA1", "First area");
  FileArea("AREA2", "Second area");
  for (int n = 1; n <= 30; ++n) AddFile("AREA1", Name(n), n);
  AddFile("AREA1", "OTHER.ZIP", 1);
  AddFile("AREA1", "README.TXT", 1);
  AddFile("AREA2", "FILE99.ZIP", 99);
  Request("FileFix", "file");
  RunResult r = Run(kKeepAnswers);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      Answer("answer.txt"),
      Join({{kHeader + EnglishCp850(kMsgRequestName, {"FILE*"}) + ":", "> First area (AREA1)", ""},
            Files("AREA1", 1, 20),
            {"More files match: ask again with MoreFix.", "20 files listed, 32 searched."}}));
  // No request went to MoreFix, so the second filter never ran.
  EXPECT_FALSE(dir_.Exists("more.txt"));
}

// The 20 matches are exactly the limit, yet the more text still appears. The 21 searched entries
// include OTHER.ZIP in AREA2.
TEST_F(FileRequestsE2eTest, Exactly20MatchesStillAddTheMoreText) {
  FileArea("AREA1", "First area");
  FileArea("AREA2", "");
  for (int n = 1; n <= 15; ++n) AddFile("AREA1", Name(n), n);
  for (int n = 16; n <= 20; ++n) AddFile("AREA2", Name(n), n);
  AddFile("AREA2", "OTHER.ZIP", 1);
  Request("FileFix", "file");
  RunResult r = Run(kKeepAnswers);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // An area without description: the heading shows two blanks.
  EXPECT_EQ(
      Answer("answer.txt"),
      Join({{kHeader + EnglishCp850(kMsgRequestName, {"FILE*"}) + ":", "> First area (AREA1)", ""},
            Files("AREA1", 1, 15),
            {">  (AREA2)", ""},
            Files("AREA2", 16, 5),
            {"More files match: ask again with MoreFix.", "20 files listed, 21 searched."}}));
}

// The 30 FILEnn matches span both areas. The more answer lists matches 21 to 30 (FILE21 to FILE25
// in AREA1, FILE26 to FILE30 in AREA2) and leaves out the more text.
TEST_F(FileRequestsE2eTest, AllfixmoreListsTheMatchesAfterThe20thOrNothing) {
  FileArea("AREA1", "First area");
  FileArea("AREA2", "Second area");
  for (int n = 1; n <= 25; ++n) AddFile("AREA1", Name(n), n);
  for (int n = 26; n <= 30; ++n) AddFile("AREA2", Name(n), n);
  AddFile("AREA2", "LIMIT.ZIP", 5, "A file of the limit");  // 31 with the request below
  Request("MoreFix", "file");
  Request("MoreFix", "limit");  // 1 match: nothing beyond the 20th
  RunResult r = Run(kKeepAnswers);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The first request wrote more.txt, the second left it alone.
  EXPECT_EQ(Answer("more.txt"), Join({{"Hello Ann, you asked MoreFix in NETMAIL for " +
                                           EnglishCp850(kMsgRequestName, {"FILE*"}) + ":",
                                       "> First area (AREA1)", ""},
                                      Files("AREA1", 21, 5),
                                      {"> Second area (AREA2)", ""},
                                      Files("AREA2", 26, 5),
                                      {"10 files listed, 31 searched."}}));
  // ALLFIXMORE writes only its own file, and no request went to FileFix.
  EXPECT_FALSE(dir_.Exists("answer.txt"));
}

// 15 matches fit within the first 20, so ALLFIXMORE has nothing to list. The log still counts the
// request as handled.
TEST_F(FileRequestsE2eTest, AllfixmoreWith15MatchesWritesNoFile) {
  FileArea("AREA1", "First area");
  for (int n = 1; n <= 15; ++n) AddFile("AREA1", Name(n), n);
  Request("MoreFix", "file");
  RunResult r = Run(kKeepAnswers);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(dir_.Exists("more.txt"));
  EXPECT_TRUE(Contains(dir_.Read("morvex.Log"), English(kMsgFileRequestsHandled, {"1"})));
}

// The sizes sit on each side of the unit bounds. 10239 bytes shows in bytes and 10240 bytes shows
// as 10 KB. 10485759 bytes shows as 10239 KB (10485759 / 1024 rounded down), and 10485760 bytes
// shows as 10 MB. S_GONE.BIN is listed but never created.
TEST_F(FileRequestsE2eTest, EntryLayoutSizesAndDescriptionLines) {
  FileArea("AREA1", "Sizes");
  const std::string three_lines = "First line of the description";
  AddFile("AREA1", "S10239.BIN", 10239, three_lines);
  AddFile("AREA1", "S10240.BIN", 10240, three_lines);
  AddFile("AREA1", "S10485759.BIN", 10485759, three_lines);
  AddFile("AREA1", "S10485760.BIN", 10485760, three_lines);
  AddFile("AREA1", "S_GONE.BIN", -1, three_lines);
  AddFile("AREA1", "s_lower.bin", 3, "");
  // Continuation lines of the list give the second and third lines.
  for (const std::string name :
       {"S10239.BIN", "S10240.BIN", "S10485759.BIN", "S10485760.BIN", "S_GONE.BIN"}) {
    const std::size_t at = lists_["AREA1"].find(name);
    // The lines go right after the CRLF that ends the file's own entry, each starting with a
    // blank.
    lists_["AREA1"].insert(lists_["AREA1"].find("\r\n", at) + 2, " Second line\r\n Third line\r\n");
  }
  // AddFile wrote the list before these insertions, so it must be written again.
  dir_.Write("files/AREA1/files.bbs", lists_["AREA1"]);

  // Column 33 is where descriptions and their continuation lines start.
  const std::string indent(33, ' ');
  auto expected = [&](int shown) {
    const std::string long_line = "S10485759.BIN " + AnswerDate(PathOf("AREA1", "S10485759.BIN")) +
                                  " - " + EnglishCp850(kMsgSizeKb, {"10239"});
    // At 33 characters the date and size reach the description column, so the description moves to
    // the next line, indented.
    EXPECT_EQ(long_line.size(), 33u);
    // "S10485759.BIN dd/mm/yy - 10239 KB" is 33 characters long: the
    // description then starts on the next line.
    std::vector<std::vector<std::string>> entries = {
        {Line("AREA1", "S10239.BIN", 10239, three_lines)},
        {EntryLine(
            "S10240.BIN",
            AnswerDate(PathOf("AREA1", "S10240.BIN")) + " - " + EnglishCp850(kMsgSizeKb, {"10"}),
            three_lines)},
        {long_line, indent + three_lines},
        {EntryLine(
            "S10485760.BIN",
            AnswerDate(PathOf("AREA1", "S10485760.BIN")) + " - " + EnglishCp850(kMsgSizeMb, {"10"}),
            three_lines)},
        {EntryLine("S_GONE.BIN", EnglishCp850(kMsgFileMissing), three_lines)},
    };
    std::vector<std::string> lines = {kHeader + EnglishCp850(kMsgRequestName, {"S*"}) + ":",
                                      "> Sizes (AREA1)", ""};
    for (auto& entry : entries) {
      lines.insert(lines.end(), entry.begin(), entry.end());
      if (shown >= 2) lines.push_back(indent + "Second line");
      if (shown >= 3) lines.push_back(indent + "Third line");
      lines.emplace_back();
    }
    // A file without description, its name kept in lower case.
    lines.push_back(Line("AREA1", "s_lower.bin", 3, ""));
    lines.emplace_back();
    lines.push_back("6 files listed, 6 searched.");
    return lines;
  };

  Request("FileFix", "s");  // too vague: no answer at all
  Request("FileFix", "s*.bin");
  // The request "s" yields no answer file, so answer.txt comes from the second request alone.
  RunResult r = Run("UPPERCASEFNAMES\n" + std::string(kKeepAnswers));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> lines = expected(3);
  // `expected` builds the header for pattern S*, while this request's pattern is S*.BIN.
  lines[0] = kHeader + EnglishCp850(kMsgRequestName, {"S*.BIN"}) + ":";
  EXPECT_EQ(Answer("answer.txt"), lines);

  struct Case {
    const char* setting;
    int shown;
  };
  // 0 shows one line, like 1.
  for (const Case& c : {Case{"AFXMAXDESCLINES 1\n", 1}, Case{"AFXMAXDESCLINES 0\n", 1},
                        Case{"AFXMAXDESCLINES 2\n", 2}}) {
    // The netmail area is emptied so each run starts with one fresh request.
    std::filesystem::remove_all(dir_ / "netmail");
    std::filesystem::create_directories(dir_ / "netmail");
    Request("FileFix", "s*.bin");
    r = Run(c.setting + std::string(kKeepAnswers));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    lines = expected(c.shown);
    // The pattern shows in upper case here too, although these runs do not set UPPERCASEFNAMES.
    lines[0] = kHeader + EnglishCp850(kMsgRequestName, {"S*.BIN"}) + ":";
    EXPECT_EQ(Answer("answer.txt"), lines) << c.setting;
  }
}

TEST_F(FileRequestsE2eTest, TheWholeChainSendsTheAnswerBackAndRemovesTheFile) {
  FileArea("AREA1", "First area");
  AddFile("AREA1", "MORVEX.ZIP", 1234, "The program");
  dir_.Write("answer.txt", "a stale answer from an earlier run\n");
  Request("FileFix", "morvex");
  Request("FileFix", "nothing_matches");
  RunResult r =
      Run("BEGINFILTER Requests\nSCAN NETMAIL\nINCLUDE \"FileFix\" TO EXACT\n"
          "ACTION ALLFIX answer.txt\nREPLYWITH answer.txt DELPREV DELAFTER\nENDFILTER\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(dir_.Exists("answer.txt"));

  // One reply: the second request matched nothing, and the stale answer was
  // removed before its actions ran, so nothing was sent for it.
  std::vector<std::unique_ptr<Message>> netmail = ReadMsgArea(dir_ / "netmail");
  // Two requests plus one reply.
  ASSERT_EQ(netmail.size(), 3u);
  const Message& reply = *netmail[2];
  // The reply comes from the program at the MAINADDRESS. It goes to the requester, keeps the
  // request's subject and is sent to the request's origin address.
  EXPECT_EQ(reply.from, "Morvex 2:123/4");
  EXPECT_EQ(reply.to, "Ann");
  EXPECT_EQ(reply.subject, "morvex");
  EXPECT_EQ(reply.dest_addr, (FidoAddress{2, 5, 1, 0}));
  EXPECT_EQ(BodyOf(reply),
            (std::vector<std::string>{kHeader + EnglishCp850(kMsgRequestName, {"MORVEX*"}) + ":",
                                      "> First area (AREA1)", "",
                                      EntryLine("MORVEX.ZIP",
                                                AnswerDate(PathOf("AREA1", "MORVEX.ZIP")) + " - " +
                                                    EnglishCp850(kMsgSizeBytes, {"1234"}),
                                                "The program"),
                                      "", "1 files listed, 1 searched."}));
  EXPECT_TRUE(Contains(dir_.Read("morvex.Log"), English(kMsgRepliesWritten, {"1", "1"})))
      << dir_.Read("morvex.Log");
}

TEST_F(FileRequestsE2eTest, TheRequestersTextIsAnsweredAsWrittenNeverExpanded) {
  // Sender, subject and description each name variables that hold the
  // program's directory and the paths of its bases.
  FileArea("AREA1", "First area");
  AddFile("AREA1", "MORVEX.ZIP", 1234, "Mirrored from {DefaultPath}");
  // The sender and the subject carry variable names in braces.
  Request("FileFix", "morvex {DefaultPath}{OrgInitStr}", "Eve {OrgInitStr}");
  RunResult r =
      Run("BEGINFILTER Requests\nSCAN NETMAIL\nINCLUDE \"FileFix\" TO EXACT\n"
          "ACTION ALLFIX answer.txt\nREPLYWITH answer.txt DELAFTER\n"
          "REPHEADER\nAnswered from {DefaultPath}\nENDTXT\nENDFILTER\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<std::unique_ptr<Message>> netmail = ReadMsgArea(dir_ / "netmail");
  ASSERT_EQ(netmail.size(), 2u);
  const std::vector<std::string> body = BodyOf(*netmail[1]);
  ASSERT_GE(body.size(), 2u);
  // The sysop's own header is a template: expanded.
  EXPECT_EQ(body[0], "Answered from " + dir_.path());
  // The answer, its long lines split as the base holds them.
  std::string answer;
  // The pieces are joined without separators, which rebuilds the long lines as they were before
  // the base split them.
  for (std::size_t i = 1; i < body.size(); ++i) answer += body[i];
  // The two words of the subject become two patterns, each upper-cased and given a star, joined by
  // "or". The braces stay as written.
  EXPECT_TRUE(Contains(
      answer, "Hello Eve {OrgInitStr}, you asked FileFix in NETMAIL for " +
                  EnglishCp850(kMsgRequestName, {"MORVEX*"}) + " " + EnglishCp850(kMsgRequestOr) +
                  " " + EnglishCp850(kMsgRequestName, {"{DEFAULTPATH}{ORGINITSTR}*"}) + ":"))
      << answer;
  EXPECT_TRUE(Contains(answer, "Mirrored from {DefaultPath}")) << answer;
  // The program's directory appears nowhere in the answer, so no variable was expanded.
  EXPECT_FALSE(Contains(answer, dir_.path())) << answer;
}

TEST_F(FileRequestsE2eTest, AnswerFileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  FileArea("AREA1", "First area");
  AddFile("AREA1", "MORVEX.ZIP", 1234, "The program");
  Request("FileFix", "morvex");
  RunResult r =
      Run("BEGINFILTER Requests\nSCAN NETMAIL\nINCLUDE \"FileFix\" TO EXACT\n"
          "ACTION ALLFIX " +
          dir_.path() + "no/such/dir/answer.txt\nENDFILTER\n");
  // The failed answer file is reported on stderr with errno 2, and the exit code stays 0.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(
      Contains(r.err, English(kMsgErrorIn, {English(kMsgFileRequestAnswer)}) + "\n" +
                          English(kMsgCannotCreateAnswer, {dir_.path() + "no/such/dir/answer.txt",
                                                           "2 (No such file or directory)"})))
      << r.err;
}

}  // namespace
}  // namespace morvex::testing
