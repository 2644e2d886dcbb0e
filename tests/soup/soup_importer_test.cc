#include "soup/soup_importer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "areas/area_list.h"
#include "areas/areas_test_util.h"
#include "config/globals.h"
#include "config/message_catalog.h"
#include "platform/signals.h"
#include "soup/soup_test_util.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string BigEndian(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// A binary message file of the given messages.
std::string Binary(const std::vector<std::string>& messages) {
  std::string bytes;
  for (const std::string& m : messages) bytes += BigEndian(static_cast<uint32_t>(m.size())) + m;
  return bytes;
}

class SoupImporterTest : public AreasTest {
 protected:
  SoupImporterTest() {
    g.settings.language = kEnglish;
    g.settings.main_address = {2, 320, 100, 0};
    for (const char* directory : {"mail", "news", "os2", "in"}) {
      fs::create_directories(Path(directory));
    }
    DefineArea("AREADEF news.test \"News\" * NEWS SQUISH " + Path("news/test") + " . ()");
    DefineArea("AREADEF comp.os.os2.misc \"OS/2\" * NEWS FTS1 " + Path("os2") + " . ()");
    DefineArea("AREADEF EMAIL \"Mail\" * LOCAL FTS1 " + Path("mail") + " . ()");
    options_.directory = Path("in/");
    options_.mail_area = "Email";
  }

  // Every message of an area, read back from its base.
  std::vector<std::unique_ptr<Message>> Messages(const std::string& tag) {
    std::vector<std::unique_ptr<Message>> messages;
    Area* area = FindArea(tag);
    EXPECT_NE(area, nullptr) << tag;
    if (area == nullptr || !area->OpenBase()) return messages;
    for (int32_t i = 1; i <= area->base->Count(); ++i) {
      messages.push_back(area->base->ReadMessage(i));
      EXPECT_NE(messages.back(), nullptr);
    }
    area->CloseBase();
    return messages;
  }

  void CopySample(const std::string& packet) { CopySamplePacket(packet, Path("in/")); }

  std::vector<std::string> ImportDirectory() const { return SortedNames(Path("in")); }

  // Imports with options_ and the run lists of the moment.
  int Import() {
    options_.areas = g.area_list;
    options_.written_areas = g.written_area_list;
    return Run([this] { ImportSoup(options_); });
  }

  static std::vector<std::string> Written() {
    std::vector<std::string> names;
    for (const std::string& name : *g.written_area_list) names.push_back(name);
    return names;
  }

  SoupImportOptions options_;
};

TEST_F(SoupImporterTest, NewsAndMailGoIntoTheirAreasAndThePacketIsDeleted) {
  // Names in any case: a packet unpacked in lower case is found as well.
  dir().Write("in/areas", "0000001\tnews.test\tun\n0000002\tanything\tmn\n");
  dir().Write("in/0000001.msg",
              "#! rnews 40\nSubject: first\nFrom: a@x\n\nline\n#! rnews 9\nSubject: second\n");
  dir().Write("in/0000002.MSG",
              "From POPmail Tue Mar  5 11:02:13 1996\nSubject: mail one\n\nbody\n"
              "From here on a new message\nSubject: mail two\n");
  ASSERT_EQ(Import(), 0) << err();
  EXPECT_EQ(err(), "");
  EXPECT_TRUE(ImportDirectory().empty());

  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0]->subject, "first");
  EXPECT_EQ(news[0]->from, "a@x");
  EXPECT_EQ(news[0]->lines, std::vector<std::string>{"line\r"});
  EXPECT_EQ(news[1]->subject, "second");
  EXPECT_EQ(news[1]->attr & 0xFFFF, 0u);
  EXPECT_EQ(news[1]->GetKludge("PID:"), kProgramId);
  // Without a Message-ID the base gives the message an MSGID of its own.
  EXPECT_EQ(news[1]->GetKludge("MSGID:").substr(0, 10), "2:320/100 ");

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_EQ(mail[0]->subject, "mail one");
  EXPECT_EQ(mail[0]->lines, std::vector<std::string>{"body\r"});
  EXPECT_EQ(mail[1]->subject, "mail two");
  EXPECT_EQ(Written(), (std::vector<std::string>{"Email", "news.test"}));
}

TEST_F(SoupImporterTest, SouperPacket) {
  CopySample("souper");
  ASSERT_EQ(Import(), 0) << err();
  EXPECT_EQ(err(), "");
  EXPECT_TRUE(ImportDirectory().empty());
  // Not a terminal: the lines of the Errors file are in the log only.
  EXPECT_EQ(guard_.console.out, "");

  auto news = Messages("comp.os.os2.misc");
  ASSERT_EQ(news.size(), 2u);
  const Message& first = *news[0];
  EXPECT_EQ(first.from, "Jane Doe <jane@example.com>");
  EXPECT_EQ(first.to, "All");
  EXPECT_EQ(first.subject, "Which SOUP reader for OS/2?");
  EXPECT_EQ(first.date_written, (MessageDate{5, 3, 1996, 9, 7, 0}));
  EXPECT_EQ(first.attr, 0u);
  EXPECT_FALSE(first.FindKludge("Path:"));
  EXPECT_EQ(first.GetKludge("Newsgroups:"), "comp.os.os2.misc");
  EXPECT_EQ(first.GetKludge("CHRS:"), "LATIN-1");
  EXPECT_EQ(first.GetKludge("MSGID:").substr(0, 30), "<4hh1ab$1q2@news.example.net> ");
  EXPECT_EQ(first.lines, (std::vector<std::string>{"Hello all,\r",
                                                   "which offline reader do you use with Souper?\r",
                                                   "-- \r", "Jane\r"}));
  EXPECT_EQ(news[1]->date_written, (MessageDate{5, 3, 1996, 10, 15, 30}));
  EXPECT_EQ(news[1]->GetKludge("Followup-To:"), "comp.os.os2.apps");

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_EQ(mail[0]->to, "sysop@bbs.example.net");
  int received = 0;
  for (const std::string& kludge : mail[0]->kludges) received += kludge.starts_with("Received:");
  EXPECT_EQ(received, 1);
  EXPECT_EQ(mail[0]->GetKludge("Received:"),
            "from client.example.com by mx.example.com; Tue, 5 Mar 1996 11:01:50 +0100");
  EXPECT_EQ(mail[0]->lines[1], ">From now on I will call your BBS daily.\r");
  EXPECT_EQ(mail[0]->lines[2],
            "Gr\xfc\xdf"
            "e, Ann\r");
  // No From:, Reply-To: or Sender: at all.
  EXPECT_EQ(mail[1]->from, MessageText(kMsgUnknownSender, ""));
  EXPECT_EQ(mail[1]->subject, "Returned mail");
}

TEST_F(SoupImporterTest, VSoupPacketWithBinaryFilesAndUnsupportedEncodings) {
  CopySample("vsoup");
  ASSERT_EQ(Import(), 0) << err();
  // The summary and the MMDF areas are reported and their files kept, even
  // though no area of those names is configured.
  const std::string location3 =
      MessageText(kMsgSoupFileOfArea, Params({Path("in/0000003.MSG"), "comp.answers"}));
  const std::string location4 =
      MessageText(kMsgSoupFileOfArea, Params({Path("in/0000004.MSG"), "mmdf.box"}));
  EXPECT_EQ(err(), Report(location3, MessageText(kMsgUnsupportedEncoding,
                                                 Params({Path("in/0000003.MSG"), "ic"}))) +
                       Report(location4, MessageText(kMsgUnsupportedEncoding,
                                                     Params({Path("in/0000004.MSG"), "Mn"}))));
  EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000003.IDX", "0000004.MSG"}));

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0]->subject, "Binary mail");
  EXPECT_EQ(mail[0]->lines,
            (std::vector<std::string>{"First line\r", "From here on the body goes on\r"}));
  auto news = Messages("comp.os.os2.misc");
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0]->lines, (std::vector<std::string>{"#! rnews 12 is only text here\r", "End\r"}));
  EXPECT_EQ(news[1]->subject, "CR LF lines");
  EXPECT_EQ(news[1]->lines, (std::vector<std::string>{"one\r", "two\r"}));
}

TEST_F(SoupImporterTest, PrefixesOutsideTheImportDirectoryAreSkipped) {
  dir().Write("outside.MSG", "#! rnews 1\nSubject: secret\n\nsecret\n");
  dir().Write("in/sub/0000001.MSG", "#! rnews 1\nSubject: sub\n");
  fs::create_symlink(Path("outside.MSG"), Path("in/link.MSG"));
  const std::vector<std::string> prefixes = {"../outside", "sub/0000001", "sub\\0000001", "..",
                                             "",           "link",        Path("outside")};
  std::string areas;
  for (const std::string& prefix : prefixes) areas += prefix + "\tnews.test\tun\n";
  dir().Write("in/AREAS", areas);
  ASSERT_EQ(Import(), 0) << err();
  std::string expected;
  for (const std::string& prefix : prefixes) {
    expected += Report(MessageText(kMsgSoupImport),
                       MessageText(kMsgSoupPrefixNotPlainName, Params({prefix, Path("in/")})));
  }
  EXPECT_EQ(err(), expected);
  EXPECT_TRUE(Messages("news.test").empty());
  EXPECT_TRUE(dir().Exists("outside.MSG"));
  EXPECT_TRUE(dir().Exists("in/sub/0000001.MSG"));
  EXPECT_TRUE(fs::is_symlink(Path("in/link.MSG")));
}

TEST_F(SoupImporterTest, DamagedMessageFiles) {
  struct Case {
    std::string name;
    std::string encoding;
    std::string bytes;
    size_t messages;     // imported
    bool kept;           // renamed aside as .kept
    std::string report;  // the report of message 231, if any
  };
  const std::string good = "Subject: ok\n\nbody\n";
  const std::vector<Case> cases = {
      {"empty text", "un", "", 0, false, ""},
      {"empty binary", "Bn", "", 0, false, ""},
      {"NUL bytes", "un", "#! rnews 9\nSubject: a\0b\n\n\0\n"s, 1, false, ""},
      {"no body", "un", "#! rnews 9\nSubject: only a header", 1, false, ""},
      {"only separators", "un", "#! rnews 1\n#! rnews 2\n#! rnews 3\n", 3, false, ""},
      {"length past the end", "Bn", Binary({good, good}) + BigEndian(1000) + "short", 2, true,
       MessageText(kMsgSoupMessageBeyondFile, "3\f1000\f5")},
      {"partial length", "Bn", Binary({good}) + "\0\0"s, 1, true,
       MessageText(kMsgSoupMessageBeyondFile, "2\f4\f2")},
      {"huge length", "Bn", BigEndian(0xFFFFFFFF) + good, 0, true,
       MessageText(kMsgSoupMessageBeyondFile, "1\f4294967295\f18")},
      {"empty message", "Bn", Binary({""}), 1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshLists();
    fs::remove_all(Path("in"));
    fs::remove_all(Path("news"));
    fs::create_directories(Path("in"));
    fs::create_directories(Path("news"));
    DefineArea("AREADEF news.test \"News\" * NEWS SQUISH " + Path("news/test") + " . ()");
    dir().Write("in/AREAS", "0000001\tnews.test\t" + c.encoding + "\n");
    dir().Write("in/0000001.MSG", c.bytes);
    ASSERT_EQ(Import(), 0) << err();
    EXPECT_EQ(Messages("news.test").size(), c.messages);
    if (c.kept) {
      const std::string location =
          MessageText(kMsgSoupFileOfArea, Params({Path("in/0000001.MSG"), "news.test"}));
      EXPECT_EQ(err(), Report(location, c.report) +
                           Report(location,
                                  MessageText(kMsgSoupFileKept,
                                              Params({Path("in/0000001.MSG"), IntToStr(c.messages),
                                                      Path("in/0000001.MSG.kept")}))));
      EXPECT_EQ(ImportDirectory(), std::vector<std::string>{"0000001.MSG.kept"});
      EXPECT_EQ(dir().Read("in/0000001.MSG.kept"), c.bytes);
    } else {
      EXPECT_EQ(err(), "");
      EXPECT_TRUE(ImportDirectory().empty());
    }
  }
}

TEST_F(SoupImporterTest, LongLinesAndPoisonBytes) {
  const std::string header_line = "X-Long: " + std::string(100000, 'h');
  const std::string body_line(100000, 'b');
  dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
  dir().Write("in/0000001.MSG", "#! rnews 1\n" + header_line +
                                    "\nSubject: S\x01"
                                    "INTL 1:1/1 2:2/2\n" +
                                    std::string(70000, 'n') + "\n\n" + body_line +
                                    "\n#! rnews 2\n");
  ASSERT_EQ(Import(), 0) << err();
  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 2u);
  const Message& msg = *news[0];
  EXPECT_EQ(msg.subject, "S INTL 1:1/1 2:2/2");
  EXPECT_EQ(msg.GetKludge("X-Long:"), std::string(247, 'h'));
  EXPECT_FALSE(msg.FindKludge("INTL "));
  std::string body;
  for (const std::string& line : msg.lines) body += line;
  EXPECT_EQ(body, body_line + "\r");
}

TEST_F(SoupImporterTest, FatalErrorsLeaveThePacket) {
  struct Case {
    std::string areas;
    std::string bytes;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"0000001\tnews.test\tun\n", "Subject: no separator\n\nbody\n",
       FatalReport(MessageText(kMsgSoupFileOfArea, Params({Path("in/0000001.MSG"), "news.test"})),
                   MessageText(kMsgSoupSeparatorMissing, "#! rnews "))},
      {"0000001\tno.such.group\tun\n", "#! rnews 1\n",
       FatalReport(MessageText(kMsgSoupImport),
                   MessageText(kMsgUnknownMessageArea, "no.such.group"))},
  };
  for (const Case& c : cases) {
    dir().Write("in/AREAS", c.areas);
    dir().Write("in/0000001.MSG", c.bytes);
    EXPECT_EQ(Import(), 1);
    EXPECT_EQ(err(), c.report);
    EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000001.MSG", "AREAS"}));
  }
}

TEST_F(SoupImporterTest, AFileWhoseMessagesCouldNotAllBeWrittenIsKept) {
  // Each *.MSG message is a file of its own: with a file size limit of 4096
  // bytes the big message cannot be written, the small ones can.
  const std::string packet = "From a\nSubject: small\n\none\nFrom b\nSubject: big\n\n" +
                             std::string(8000, 'x') + "\nFrom c\nSubject: small too\n";
  dir().Write("in/AREAS", "0000001\tEmail\tmn\n");
  dir().Write("in/0000001.MSG", packet);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int exit_code = Import();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  ASSERT_EQ(exit_code, 0) << err();

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_EQ(mail[0]->subject, "small");
  EXPECT_EQ(mail[1]->subject, "small too");
  const std::string location =
      MessageText(kMsgSoupFileOfArea, Params({Path("in/0000001.MSG"), "Email"}));
  EXPECT_NE(err().find(Report(location,
                              MessageText(kMsgCannotWriteIntoArea,
                                          Params({"27 (File too large)", "Email", Path("mail")})))),
            std::string::npos)
      << err();
  EXPECT_NE(err().find(Report(
                location, MessageText(kMsgSoupFileKept, Params({Path("in/0000001.MSG"), "2",
                                                                Path("in/0000001.MSG.kept")})))),
            std::string::npos)
      << err();
  EXPECT_EQ(dir().Read("in/0000001.MSG.kept"), packet);
  EXPECT_EQ(ImportDirectory(), std::vector<std::string>{"0000001.MSG.kept"});
}

TEST_F(SoupImporterTest, ATerminationSignalStopsTheImport) {
  platform::InstallTerminationHandlers();
  raise(SIGTERM);
  dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
  dir().Write("in/0000001.MSG", "#! rnews 1\nSubject: one\n#! rnews 2\nSubject: two\n");
  // Between two files: the packet stays as it is.
  EXPECT_EQ(Import(), 128 + SIGTERM);
  EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000001.MSG", "AREAS"}));
  // Between two messages: ImportFile stops and says so.
  Area* area = FindArea("news.test");
  ASSERT_TRUE(area->OpenBase());
  SharedFile file(Path("in/0000001.MSG"), kSharedRead);
  FileImport result = ImportFile(*area, file, 'u', "news.test", g.written_area_list);
  area->CloseBase();
  platform::ClearPendingTerminationSignal();
  EXPECT_TRUE(result.interrupted);
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.imported, 0);
  EXPECT_TRUE(Messages("news.test").empty());
}

TEST_F(SoupImporterTest, ErrorsFileWithoutAreas) {
  dir().Write("in/Errors", "first\r\nsecond\n");
  guard_.console.terminal = true;
  ASSERT_EQ(Import(), 0);
  EXPECT_EQ(guard_.console.out, "\r\x1b[K" + MessageText(kMsgSoupErrorsBegin) +
                                    "\nfirst\nsecond\n" + MessageText(kMsgSoupErrorsEnd) + "\n");
  EXPECT_TRUE(ImportDirectory().empty());
}

}  // namespace
}  // namespace morvex::testing
