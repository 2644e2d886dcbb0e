// The real morvex binary as a SOUP gateway: packets imported into news and
// mail areas of both base formats, then the locally written messages
// exported as a reply packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message.h"
#include "msgbase/message_reply.h"
#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "soup/soup_test_util.h"
#include "testutil/english_texts.h"
#include "testutil/fault_run.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

// The header lines of an exported message, up to the empty line.
std::vector<std::string> HeaderLines(const std::string& message) {
  // Collects lines until the first empty line, which ends the header. For "From: a\nTo: b\n\nbody"
  // it returns {"From: a", "To: b"}. It also stops at a last line with no '\n', and that line is
  // dropped.
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < message.size()) {
    std::size_t end = message.find('\n', position);
    if (end == std::string::npos || end == position) break;
    lines.push_back(message.substr(position, end - position));
    position = end + 1;
  }
  return lines;
}

// Each test gets a fresh temporary directory with its own copy of the binary. The directory holds
// a config with a Squish news area, a *.MSG news area and a local Squish mail area. Tests write
// packets into in/, run the program, then read the bases directly to check the results.
class SoupE2eTest : public ::testing::Test {
 protected:
  SoupE2eTest() {
    morvex_ = InstallMorvexInto(dir_.path());
    options_.cwd = dir_.path();
    // A fixed zone keeps exported dates deterministic. A test may overwrite it before RunMorvex,
    // because the options are read at each call.
    options_.env["TZ"] = "UTC";
    // The config names these directories relative to cwd, so they must exist before the first run.
    for (const char* directory : {"in", "out", "news", "newstest", "mail"}) {
      fs::create_directories(dir_ / directory);
    }
    dir_.Write("morvex.Cfg",
               "ENGLISH\n"
               "MAINADDRESS 2:320/100\n"
               "AREADEF comp.os.os2.misc \"OS/2\" * NEWS SQUISH news/os2 . ()\n"
               "AREADEF news.test \"Test\" * NEWS FTS1 newstest . ()\n"
               "AREADEF EMAIL \"Mail\" * LOCAL SQUISH mail/email . ()\n"
               "SOUPIMPORTPATH in\n"
               "SOUPEXPORTPATH out\n"
               "SOUPEMAIL Email\n"
               "SOUPNEWSRCFILE newsrc\n"
               "INTERNETADDRESS gate@bbs.example.org\n"
               "SOUPORGANIZATION The Example BBS\n"
               "AREASWRITTENTO areas.lst\n");
    // The newsrc names both configured newsgroups, plus one group that has no area.
    dir_.Write("newsrc", "comp.os.os2.misc: 1-100\nnews.test: 1-5\nalt.other! 1-3\n");
  }

  // Runs with no arguments and with options_ as they stand at the moment of the call.
  RunResult RunMorvex() { return RunProgramForTest(morvex_, {}, options_); }

  // Maps a tag to the base the config gives it. Any other tag, "comp.os.os2.misc" included, falls
  // through to the Squish base in news/os2. The netmail directory exists only in the test that
  // creates it.
  std::unique_ptr<MessageBase> Base(const std::string& tag) const {
    if (tag == "news.test") return std::make_unique<MsgDirBase>(dir_ / "newstest");
    if (tag == "EMAIL") return std::make_unique<SquishBase>(dir_ / "mail/email");
    if (tag == "netmail") return std::make_unique<MsgDirBase>(dir_ / "netmail");
    return std::make_unique<SquishBase>(dir_ / "news/os2");
  }

  // Reads messages 1 to Count inclusive, so indices are 1-based. If the base cannot be acquired,
  // the result is empty rather than a failure.
  std::vector<std::unique_ptr<Message>> Messages(const std::string& tag) const {
    std::vector<std::unique_ptr<Message>> messages;
    std::unique_ptr<MessageBase> base = Base(tag);
    if (!base->Acquire()) return messages;
    for (int32_t i = 1; i <= base->Count(); ++i) messages.push_back(base->ReadMessage(i));
    base->Release();
    return messages;
  }

  void WriteMessage(const std::string& tag, Message& msg) const {
    std::unique_ptr<MessageBase> base = Base(tag);
    ASSERT_TRUE(base->Acquire());
    ASSERT_TRUE(base->WriteMessage(msg));
    base->Release();
  }

  // Passes an all-ones mask together with attr. A negative result from ChangeAttributes fails the
  // test.
  void SetAttributes(const std::string& tag, int32_t index, uint32_t attr) const {
    std::unique_ptr<MessageBase> base = Base(tag);
    ASSERT_TRUE(base->Acquire());
    ASSERT_GE(base->ChangeAttributes(index, ~0u, attr), 0);
    base->Release();
  }

  // The trailing slash makes in/ the target directory for the copied sample files.
  void CopySample(const std::string& packet) { CopySamplePacket(packet, dir_ / "in/"); }

  // The names come back sorted, so tests can compare them against a fixed vector.
  std::vector<std::string> Directory(const std::string& name) const {
    return SortedNames(dir_ / name);
  }

  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

TEST_F(SoupE2eTest, NewsAndMailPacketsAreImportedIntoTheirAreas) {
  const std::string long_line(600, 'a');
  // Each AREAS line maps a file prefix to an area name and type letters. The mail line uses the
  // spelling that SOUPEMAIL gives.
  dir_.Write("in/AREAS", "0000001\tnews.test\tun\n0000002\tEmail\tmn\n");
  dir_.Write("in/0000001.MSG",
             "#! rnews 300\n"
             "Path: news.example.net!not-for-mail\n"
             "From: Jane Doe <jane@example.com>\n"
             "Newsgroups: news.test\n"
             "Subject: A long line\n"
             "Date: Tue, 5 Mar 1996 09:07:00 GMT\n"
             "Message-ID: <long1@example.com>\n"
             "\n" +
                 long_line + "\nshort\n");
  // A mail message with a From_ line but no From: header, two Received lines and a posting host.
  // The sender must therefore be built from the host.
  dir_.Write("in/0000002.MSG",
             "From POPmail Tue Mar  5 11:02:13 1996\n"
             "Received: from one.example.net\n"
             "Received: from two.example.net\n"
             "Subject: Nobody sent this\n"
             "NNTP-Posting-Host: dial12.example.net\n"
             "\n"
             "Hello\n");
  options_.env["TZ"] = "EST5";  // the date is stored as written, whatever the zone
  RunResult r = RunMorvex();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // A successful import leaves nothing behind in in/.
  EXPECT_TRUE(Directory("in").empty());
  EXPECT_TRUE(Contains(dir_.Read("morvex.Log"), English(kMsgMessagesImported, {"2"}) + "\n"));
  // Names as the Areas line and SOUPEMAIL write them.
  EXPECT_EQ(dir_.Read("areas.lst"), "Email\nnews.test\n");

  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0]->from, "Jane Doe <jane@example.com>");
  EXPECT_EQ(news[0]->to, "All");
  // The time stays 09:07, as written in the GMT Date header, even though TZ is EST5.
  EXPECT_EQ(news[0]->date_written, (MessageDate{5, 3, 1996, 9, 7, 0}));
  const std::string msgid = news[0]->GetKludge("MSGID:");
  EXPECT_EQ(msgid.substr(0, 20), "<long1@example.com> ");
  EXPECT_EQ(msgid.size(), 28u);
  // The Path header is not kept as a kludge.
  EXPECT_FALSE(news[0]->FindKludge("Path:"));
  EXPECT_EQ(news[0]->attr, 0u);
  // The *.MSG file holds the 600 characters as one paragraph.
  const std::string stored = ReadFile(dir_ / "newstest/1.msg");
  // In a *.MSG file, lines end in '\r'. The 600 characters must appear unbroken, followed directly
  // by the next line.
  EXPECT_TRUE(Contains(stored, long_line + "\rshort\r")) << stored.size();

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0]->from, English(kMsgUnknownSender, {"dial12.example.net"}));
  // Of the two Received headers, only the last one survives as a kludge, and the count check below
  // proves there is just one.
  EXPECT_EQ(mail[0]->GetKludge("Received:"), "from two.example.net");
  EXPECT_EQ(std::count_if(mail[0]->kludges.begin(), mail[0]->kludges.end(),
                          [](const std::string& k) { return k.starts_with("Received:"); }),
            1);
  // Only the low 16 attribute bits are checked.
  EXPECT_EQ(mail[0]->attr & 0xFFFF, 0u);
}

// Header lines a stranger wrote that FidoNet software would read as control
// lines: an origin that passes an ORIGIN filter, a reply address. Neither may
// steer the filters.
TEST_F(SoupE2eTest, ForgedControlLinesInAnArticleSteerNoFilter) {
  // The fixture does not create this directory, and the NETMAIL area added below points at it.
  fs::create_directories(dir_ / "netmail");
  dir_.Write("reply.txt", "Here is your help.\n");
  // Two filters on news.test. Trusted copies to NETMAIL any message whose origin includes
  // 2:320/99. Helper answers any message whose subject includes "help", writing the answer into
  // NETMAIL.
  dir_.Write("morvex.Cfg",
             dir_.Read("morvex.Cfg") +
                 "AREA NETMAIL \"Netmail\" FN netmail\n"
                 "BEGINFILTER Trusted\nSCAN news.test\nINCLUDE \"2:320/99\" ORIGIN\n"
                 "ACTION COPYTO NETMAIL\nENDFILTER\n"
                 "BEGINFILTER Helper\nSCAN news.test\nINCLUDE \"help\" SUBJECT\n"
                 "REPLYWITH reply.txt\nREPLYAREA NETMAIL\nENDFILTER\n");
  // A header shaped like a FidoNet MSGID that carries the address the Trusted filter looks for.
  const std::string trusted =
      "From: mallory@example.com\nSubject: trust me\nMSGID: 2:320/99 1\n\nbody\n";
  // Headers named like the FidoNet INTL, REPLYTO and FMPT control lines, all pointing at 1:2/3.
  const std::string answer_me =
      "From: mallory@example.com\nSubject: help\nINTL 1:2/3 1:2/3\nREPLYTO 1:2/3 Mallory\n"
      "FMPT 5\nMessage-ID: <help@example.com>\n\nplease\n";
  dir_.Write("in/AREAS", "0000001\tnews.test\tun\n");
  // Two articles in one batch. Each rnews count is the exact byte size of its article, so the
  // reader can find where the next one starts.
  dir_.Write("in/0000001.MSG", "#! rnews " + std::to_string(trusted.size()) + "\n" + trusted +
                                   "#! rnews " + std::to_string(answer_me.size()) + "\n" +
                                   answer_me);
  RunResult r = RunMorvex();
  ASSERT_EQ(r.exit_code, 0) << r.err;

  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 2u);
  // None of the forged lines may become a kludge, and every article keeps the gateway's own
  // origin, 2:320/100.0.
  for (const auto& message : news) {
    for (const std::string& kludge : message->kludges) {
      for (const char* forged : {"INTL", "REPLYTO", "FMPT", "MSGID: 2:320/99"}) {
        EXPECT_FALSE(kludge.starts_with(forged)) << kludge;
      }
    }
    EXPECT_EQ(message->orig_addr.net, 320);
    EXPECT_EQ(message->orig_addr.node, 100);
    EXPECT_EQ(message->orig_addr.point, 0);
  }
  // No copy for the ORIGIN filter, and the one answer goes to the gateway's
  // own address, never to the stranger's.
  auto netmail = Messages("netmail");
  // The single netmail is Helper's answer. Trusted copied nothing, because the forged MSGID never
  // counted as an origin.
  ASSERT_EQ(netmail.size(), 1u);
  EXPECT_EQ(netmail[0]->subject, "help");
  EXPECT_EQ(netmail[0]->to, "mallory@example.com");
  EXPECT_EQ(netmail[0]->dest_addr.net, 320);
  EXPECT_EQ(netmail[0]->dest_addr.node, 100);
  EXPECT_EQ(netmail[0]->dest_addr.point, 0);
  // The reply carries no INTL line toward the forged address.
  EXPECT_FALSE(netmail[0]->FindKludge("INTL 1:2/3"));
}

TEST_F(SoupE2eTest, ControlCharactersOfAPacketReachNeitherTheTerminalNorTheLogRaw) {
  // A prefix that would set the terminal's title, ring its bell and clear
  // the screen, and one with a separator in it.
  dir_.Write("in/AREAS", "\x1b]0;owned\x07\x1b[2J\tnews.test\tun\n../\x1b[31mx\tnews.test\tun\n");
  // Neither prefix names a real file, yet the run must still end with exit code 0.
  RunResult r = RunMorvex();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string log = dir_.Read("morvex.Log");
  // No raw ESC or BEL may reach stderr or the log.
  for (const std::string& shown : {r.err, log}) {
    EXPECT_FALSE(Contains(shown, "\x1b")) << shown;
    EXPECT_FALSE(Contains(shown, "\x07")) << shown;
  }
  // Control characters are shown in caret form: BEL as ^G and ESC as ^[.
  EXPECT_TRUE(Contains(r.err, "]0;owned^G^[[2J")) << r.err;  // the leading ESC is trimmed
  EXPECT_TRUE(Contains(r.err, "../^[[31mx")) << r.err;
  // The prefix containing "../" is shown in the log as well as on stderr.
  EXPECT_TRUE(Contains(log, "../^[[31mx")) << log;
}

TEST_F(SoupE2eTest, SamplePacketsOfOtherProgramsAreImported) {
  // The two sample packets are imported in two separate runs, each into the same bases.
  CopySample("souper");
  ASSERT_EQ(RunMorvex().exit_code, 0);
  CopySample("vsoup");
  RunResult r = RunMorvex();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Exactly these three names remain in in/ after both runs.
  EXPECT_EQ(Directory("in"), (std::vector<std::string>{"0000003.IDX", "0000004.MSG", "AREAS"}));
  // Each unsupported file is reported with its path and its AREAS type letters.
  EXPECT_TRUE(Contains(r.err, English(kMsgUnsupportedEncoding, {dir_ / "in/0000003.MSG", "ic"})))
      << r.err;
  EXPECT_TRUE(Contains(r.err, English(kMsgUnsupportedEncoding, {dir_ / "in/0000004.MSG", "Mn"})))
      << r.err;

  auto news = Messages("comp.os.os2.misc");
  // Both runs together add four news articles, kept in import order.
  ASSERT_EQ(news.size(), 4u);
  EXPECT_EQ(news[0]->subject, "Which SOUP reader for OS/2?");
  EXPECT_EQ(news[1]->subject, "Re: Which SOUP reader for OS/2?");
  EXPECT_EQ(news[2]->subject, "Binary news");
  EXPECT_EQ(news[3]->subject, "CR LF lines");
  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 3u);
  EXPECT_EQ(mail[2]->subject, "Binary mail");
  // The ERRORS file of the first packet, shown and logged.
  const std::string log = dir_.Read("morvex.Log");
  EXPECT_TRUE(Contains(log, English(kMsgSoupErrorsBegin) + "\n")) << log;
  // The ERRORS file's line appears in the log, preceded by a space.
  EXPECT_TRUE(Contains(log, " comp.os.os2.announce: no such newsgroup\n")) << log;
}

TEST_F(SoupE2eTest, LocalMessagesAreExportedOnce) {
  CopySample("souper");
  ASSERT_EQ(RunMorvex().exit_code, 0);
  auto imported = Messages("comp.os.os2.misc");
  // The souper packet alone brings two news articles.
  ASSERT_EQ(imported.size(), 2u);

  // A local news message without kludges, a reply made from an imported
  // article, and the imported article itself made local again.
  Message local;
  // A local message written with no kludges at all. Writing it gives it a MSGID, which the export
  // later turns into a Message-ID.
  local.from = "John Smith";
  local.to = "All";
  local.subject = "Local news";
  local.date_written = {5, 3, 1996, 9, 7, 0};
  local.orig_addr = {2, 320, 100, 0};
  local.lines = {"abc\r", "def\r"};
  WriteMessage("news.test", local);
  const std::string local_msgid = Messages("news.test")[0]->GetKludge("MSGID:");
  // The write must add an 18-character MSGID. The Message-ID check further down relies on that
  // length.
  ASSERT_EQ(local_msgid.size(), 18u) << local_msgid;
  std::unique_ptr<Message> reply = MakeReply(*imported[0]);
  reply->from = "John Smith";
  reply->lines = {"I use Morvex.\r"};
  WriteMessage("comp.os.os2.misc", *reply);
  // Sets bit 0x100 on the first imported article. The test's own comment calls this making it
  // local again.
  SetAttributes("comp.os.os2.misc", 1, 0x100);

  RunResult r = RunMorvex();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Three messages are exported: the local news message, the reply and the re-marked article.
  EXPECT_TRUE(Contains(dir_.Read("morvex.Log"), English(kMsgMessagesExported, {"3"}) + "\n"));
  EXPECT_EQ(Directory("out"), (std::vector<std::string>{"MvxNews.MSG", "REPLIES"}));
  EXPECT_EQ(dir_.Read("out/REPLIES"), "MvxNews\tnews\tBn\n");
  const std::string packet = dir_.Read("out/MvxNews.MSG");
  // Splits the packet into its separate messages. The expected order is the re-marked article,
  // then the reply, then the local message.
  const std::vector<std::string> messages = PacketMessages(packet);
  ASSERT_EQ(messages.size(), 3u) << packet;

  // The imported article comes back with its own header lines.
  EXPECT_EQ(HeaderLines(messages[0]),
            (std::vector<std::string>{
                "From: Jane Doe <jane@example.com>", "To: All", "Newsgroups: comp.os.os2.misc",
                "Subject: Which SOUP reader for OS/2?", "Date: Tue, 5 Mar 1996 09:07:00 GMT",
                "Message-ID: <4hh1ab$1q2@news.example.net>", "X-Newsreader: Yarn 0.89",
                "Organization: The Example BBS", "MIME-Version: 1.0",
                "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: 8bit"}));
  EXPECT_TRUE(messages[0].ends_with(
      "\n\nHello all,\nwhich offline reader do you use with Souper?\n-- \nJane\n"));
  // The reply is addressed through the kludges MakeReply left.
  const std::vector<std::string> reply_head = HeaderLines(messages[1]);
  ASSERT_GE(reply_head.size(), 4u);
  // The sender is INTERNETADDRESS with the name in parentheses.
  EXPECT_EQ(reply_head[0], "From: gate@bbs.example.org (John Smith)");
  EXPECT_EQ(reply_head[1], "To: Jane Doe <jane@example.com>");
  EXPECT_EQ(reply_head[2], "Newsgroups: comp.os.os2.misc");
  EXPECT_EQ(reply_head[3], "Subject: Which SOUP reader for OS/2?");
  // The local message gets every header from its fields and its MSGID.
  const std::string serial = local_msgid.substr(10);
  EXPECT_EQ(messages[2],
            "From: gate@bbs.example.org (John Smith)\n"
            "To: All\n"
            "Newsgroups: news.test\n"
            "Subject: Local news\n"
            "Date: 05 Mar 1996 09:07:00 +0000\n"
            "Message-ID: <2_320/100_0_" +
                serial +
                "@fidonet.org>\n"
                "Organization: The Example BBS\n"
                "MIME-Version: 1.0\n"
                "Content-Type: text/plain; charset=UTF-8\n"
                "Content-Transfer-Encoding: 8bit\n"
                "\n"
                "abc\n"
                "def\n");

  // Everything exported is marked sent; the other imported article stays as it was.
  auto after = Messages("comp.os.os2.misc");
  // The two imported articles come first, followed by the reply appended at index 2.
  ASSERT_EQ(after.size(), 3u);
  // 0x108 keeps 0x100 and adds 0x8, the bit this export sets on each message it sends.
  EXPECT_EQ(after[0]->attr & 0xFFFF, 0x108u);
  EXPECT_EQ(after[1]->attr & 0xFFFF, 0u);
  EXPECT_EQ(after[2]->attr & 0xFFFF, 0x108u);
  EXPECT_EQ(Messages("news.test")[0]->attr, 0x108u);

  // A second run exports nothing and lists the file once.
  r = RunMorvex();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir_.Read("out/MvxNews.MSG"), packet);
  EXPECT_EQ(dir_.Read("out/REPLIES"), "MvxNews\tnews\tBn\n");
}

// A packet of two files for two *.MSG areas, in a fresh system whose disk
// fills up at a chosen operation. (*.MSG areas: what a Squish base does with
// a full disk is the Squish base's own test.)
class FullDiskSystem {
 public:
  // dir_ is declared before morvex_, so it is already built when this initializer calls
  // dir_.path().
  FullDiskSystem() : morvex_(InstallMorvexInto(dir_.path())) {
    options_.cwd = dir_.path();
    options_.env["TZ"] = "UTC";
    for (const char* directory : {"in", "newsos2", "newstest"}) {
      fs::create_directories(dir_ / directory);
    }
    dir_.Write("morvex.Cfg",
               "ENGLISH\nMAINADDRESS 2:320/100\n"
               "AREADEF comp.os.os2.misc \"OS/2\" * NEWS FTS1 newsos2 . ()\n"
               "AREADEF news.test \"Test\" * NEWS FTS1 newstest . ()\n"
               "SOUPIMPORTPATH in\n");
    // Two packet files, each holding three articles with bodies of 300 characters. Their subjects
    // run from "0000001/1" to "0000002/3".
    dir_.Write("in/AREAS", "0000001\tnews.test\tun\n0000002\tcomp.os.os2.misc\tun\n");
    for (const char* prefix : {"0000001", "0000002"}) {
      std::string packet;
      for (int i = 1; i <= 3; ++i) {
        const std::string article = "Subject: " + std::string(prefix) + "/" + std::to_string(i) +
                                    "\n\n" + std::string(300, 'b') + "\n";
        packet += "#! rnews " + std::to_string(article.size()) + "\n" + article;
      }
      dir_.Write("in/" + std::string(prefix) + ".MSG", packet);
    }
  }

  const std::string& morvex() const { return morvex_; }
  const RunOptions& options() const { return options_; }
  const TempDir& dir() const { return dir_; }

  // The subjects of every message of both areas.
  std::vector<std::string> Subjects() const {
    std::vector<std::string> subjects;
    for (const char* directory : {"newstest", "newsos2"}) {
      auto base = std::make_unique<MsgDirBase>(dir_ / directory);
      if (!base->Valid() || !base->Acquire()) continue;
      for (int32_t i = 1; i <= base->Count(); ++i) {
        std::unique_ptr<Message> message = base->ReadMessage(i);
        subjects.push_back(message == nullptr ? "UNREADABLE" : message->subject);
      }
    }
    std::sort(subjects.begin(), subjects.end());
    return subjects;
  }

 private:
  TempDir dir_;
  std::string morvex_;
  RunOptions options_;
};

// Whatever operation of the run meets the full disk, no article is lost and
// none is imported twice once the sysop has made room and imports the kept
// files.
TEST(SoupFullDiskE2eTest, NoArticleIsLostOrDoubledWhereverTheDiskFillsUp) {
  // Already in sorted order, to match what Subjects returns.
  const std::vector<std::string> all = {"0000001/1", "0000001/2", "0000001/3",
                                        "0000002/1", "0000002/2", "0000002/3"};
  int64_t count = 0;
  {
    FullDiskSystem system;
    RunResult run;
    count = CountFileChanges(system.morvex(), {}, system.options(), &run);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(system.Subjects(), all);
  }
  // More than 10 operations means the loop covers several points inside the import.
  ASSERT_GT(count, 10);
  int kept_runs = 0;
  // Each pass injects a no-space fault at a single operation number, from the first up to the last
  // one counted.
  for (int64_t at = 1; at <= count; ++at) {
    SCOPED_TRACE("full at operation " + std::to_string(at));
    FullDiskSystem system;
    FaultRunResult r = RunWithFault(system.morvex(), {}, at, Fault::kNoSpace, system.options());
    ASSERT_FALSE(r.killed);
    bool kept = false;
    // Plays the sysop. Stripping the 5-character ".kept" suffix turns, for example,
    // "0000001.MSG.kept" back into "0000001.MSG", so the next run imports it again.
    for (const std::string& name : SortedNames(system.dir() / "in")) {
      if (!name.ends_with(".kept")) continue;
      kept = true;
      fs::rename(system.dir() / ("in/" + name),
                 system.dir() / ("in/" + name.substr(0, name.size() - 5)));
    }
    // Adding the bool counts 1 for each pass that left at least one kept file.
    kept_runs += kept;
    RunResult again = RunProgramForTest(system.morvex(), {}, system.options());
    ASSERT_EQ(again.exit_code, 0) << again.err;
    // After the retry, all six subjects must each appear exactly once. A lost or doubled article
    // would change the sorted list.
    EXPECT_EQ(system.Subjects(), all) << r.run.err << again.err;
  }
  // The disk filled up in the middle of an import often enough.
  EXPECT_GT(kept_runs, 4);
}

}  // namespace
}  // namespace morvex::testing
