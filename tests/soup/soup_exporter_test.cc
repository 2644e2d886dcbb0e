/*
 * Tests the export of locally written messages into a SOUP reply packet. The fixture sets up two
 * news areas, a mail area, a newsrc file and the export settings. Each test writes messages with
 * chosen attributes, runs ExportSoup, and reads back the packet files, the REPLIES file and the
 * attributes left in each base. In the packet, each message follows a four-byte length with its
 * most significant byte first. News and mail go to files of their own, and an exported message
 * gains kAttrSent, so a later run passes it over. The tests also cover a REPLIES file written by
 * others, an unknown or missing newsrc, and a write cut short by a file size limit.
 */
#include "soup/soup_exporter.h"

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
#include "soup/soup_test_util.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

class SoupExporterTest : public AreasTest {
 protected:
  SoupExporterTest() {
    // A fixed time zone keeps the dates the exporter writes the same on every machine.
    guard_.SetEnv("TZ", "UTC");
    g.settings.language = kEnglish;
    g.settings.main_address = {2, 320, 100, 0};
    // The area paths and the packet directory must exist before the areas are defined and
    // exported.
    for (const char* directory : {"out", "news", "mail", "misc"}) {
      fs::create_directories(Path(directory));
    }
    DefineArea("AREADEF news.test \"News\" * NEWS SQUISH " + Path("news/test") + " . ()");
    DefineArea("AREADEF comp.misc \"Misc\" * NEWS FTS1 " + Path("misc") + " . ()");
    // The setting soup_email says "Email" while the area tag is EMAIL, and mail is still exported,
    // so that lookup does not depend on case.
    DefineArea("AREADEF EMAIL \"Mail\" * LOCAL FTS1 " + Path("mail") + " . ()");
    g.settings.soup_export_path = Path("out/");
    g.settings.soup_email = "Email";
    g.settings.soup_newsrc_file = Path("newsrc");
    g.settings.internet_address = "gate@bbs.example.org";
    // news.test is subscribed with a colon and comp.misc is marked with '!'. The last line has no
    // colon and must be passed over without a report.
    dir().Write("newsrc", "news.test: 1-20\ncomp.misc! 1-5\nno colon here\n");
  }

  // Writes a message with the given attributes into an area.
  void Write(const std::string& tag, const std::string& subject, uint32_t attr,
             std::vector<std::string> lines = {"Hello\r"}) {
    Area* area = FindArea(tag);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->OpenBase());
    std::unique_ptr<Message> msg = area->NewMessage();
    msg->from = "John Smith";
    msg->to = "All";
    msg->subject = subject;
    msg->attr = attr;
    msg->lines = std::move(lines);
    ASSERT_TRUE(area->base->WriteMessage(*msg));
    // The base is closed after each write so that the exporter opens it afresh.
    area->CloseBase();
  }

  // The attributes of every message of an area.
  std::vector<uint32_t> Attributes(const std::string& tag) {
    std::vector<uint32_t> attributes;
    Area* area = FindArea(tag);
    if (!area->OpenBase()) return attributes;
    // Messages are numbered from 1 to Count().
    for (int32_t i = 1; i <= area->base->Count(); ++i) {
      // Only the returned value is used, taken as the message's attributes and cut to the low 16
      // bits the expected values are compared with.
      attributes.push_back(static_cast<uint32_t>(area->base->ChangeAttributes(i, ~0u, 0)) & 0xFFFF);
    }
    area->CloseBase();
    return attributes;
  }

  int Export() {
    // Run gives the exit code of ExportSoup, and err() then holds what it reported.
    return Run([] { ExportSoup(); });
  }

  static constexpr uint32_t kLocal = kAttrLocal;
  // A message waiting for export carries kAttrLocal, and after export it carries kAttrSent as
  // well.
  static constexpr uint32_t kSent = kAttrLocal | kAttrSent;
};

TEST_F(SoupExporterTest, TwoMessagesWithTheirLengthsThenMarkedSent) {
  // Only "first" and "second" are local and unsent. The imported and the sent messages are
  // skipped, and comp.misc is left out by its '!' in newsrc.
  Write("news.test", "first", kLocal, {"abc\r", "def\r"});
  Write("news.test", "imported", 0);
  Write("news.test", "sent already", kSent);
  Write("news.test", "second", kLocal | kAttrPrivate);
  Write("comp.misc", "unsubscribed group", kLocal);
  ASSERT_EQ(Export(), 0) << err();
  EXPECT_EQ(err(), "");

  const std::string packet = dir().Read("out/MvxNews.MSG");
  const std::vector<std::string> messages = PacketMessages(packet);
  ASSERT_EQ(messages.size(), 2u) << packet;
  // Nothing but the two length fields and the messages is in the file: 4 + size of message one + 4
  // + size of message two.
  EXPECT_EQ(packet.size(), 4 + messages[0].size() + 4 + messages[1].size());
  EXPECT_EQ(BigEndianAt(packet, 0), messages[0].size());  // most significant byte first
  // The sender name follows the internet address in parentheses.
  EXPECT_TRUE(
      messages[0].starts_with("From: gate@bbs.example.org (John Smith)\nTo: All\n"
                              "Newsgroups: news.test\nSubject: first\nDate: "))
      << messages[0];
  // The CR line ends "abc\r" and "def\r" become LF, after the empty line that ends the header.
  EXPECT_TRUE(messages[0].ends_with("\n\nabc\ndef\n")) << messages[0];
  EXPECT_NE(messages[1].find("Subject: second\n"), std::string::npos);
  // Both exported messages gain kAttrSent, and the private bit stays. The other two keep what they
  // had.
  EXPECT_EQ(Attributes("news.test"),
            (std::vector<uint32_t>{kSent, 0, kSent, kSent | kAttrPrivate}));
  EXPECT_EQ(Attributes("comp.misc"), std::vector<uint32_t>{kLocal});
  // The line names the packet prefix, the kind "news" and "Bn", the length-prefixed form this
  // packet is written in.
  EXPECT_EQ(dir().Read("out/REPLIES"), "MvxNews\tnews\tBn\n");
  // With no mail to export, no mail packet is created.
  EXPECT_FALSE(dir().Exists("out/MvxMail.MSG"));

  // The next run adds only a new message; REPLIES keeps its one line.
  Write("news.test", "third", kLocal);
  ASSERT_EQ(Export(), 0) << err();
  EXPECT_EQ(PacketMessages(dir().Read("out/MvxNews.MSG")).size(), 3u);
  // The earlier messages stay byte for byte at the start: the packet is added to, not rewritten.
  EXPECT_EQ(dir().Read("out/MvxNews.MSG").substr(0, packet.size()), packet);
  EXPECT_EQ(dir().Read("out/REPLIES"), "MvxNews\tnews\tBn\n");
  // A third run finds nothing new, and the packet stays at three messages.
  ASSERT_EQ(Export(), 0) << err();
  EXPECT_EQ(PacketMessages(dir().Read("out/MvxNews.MSG")).size(), 3u);
  EXPECT_EQ(dir().Read("out/REPLIES"), "MvxNews\tnews\tBn\n");
}

TEST_F(SoupExporterTest, NothingToExportLeavesNoPacket) {
  Write("news.test", "imported", 0);
  Write("news.test", "sent", kSent);
  Write("EMAIL", "imported mail", 0);
  ASSERT_EQ(Export(), 0) << err();
  EXPECT_EQ(err(), "");
  // With nothing to export, not even an empty packet or a REPLIES file is created.
  EXPECT_TRUE(fs::is_empty(Path("out")));
  EXPECT_EQ(Attributes("news.test"), (std::vector<uint32_t>{0, kSent}));
}

TEST_F(SoupExporterTest, MailGoesIntoItsOwnFileEvenWhenNewsrcNamesIt) {
  // newsrc names "email", yet mail is exported by the mail settings alone and never into the news
  // packet.
  dir().Write("newsrc", "email: 1-3\nnews.test: 1\n");
  Write("EMAIL", "a mail", kLocal);
  ASSERT_EQ(Export(), 0) << err();
  EXPECT_FALSE(dir().Exists("out/MvxNews.MSG"));
  const std::vector<std::string> mail = PacketMessages(dir().Read("out/MvxMail.MSG"));
  ASSERT_EQ(mail.size(), 1u);
  // Mail gets neither a Newsgroups: nor a Message-ID: header.
  EXPECT_EQ(mail[0].find("Newsgroups:"), std::string::npos) << mail[0];
  EXPECT_EQ(mail[0].find("Message-ID:"), std::string::npos) << mail[0];
  EXPECT_EQ(dir().Read("out/REPLIES"), "MvxMail\tmail\tbn\n");
}

TEST_F(SoupExporterTest, RepliesWrittenByOthersAreKept) {
  struct Case {
    std::string before;
    std::string after;
  };
  // An entry whose prefix differs only in case counts as present, and CR LF endings are kept. A
  // last line without a line end gets one before the new entry, and an empty file gets only the
  // new entry.
  const std::vector<Case> cases = {
      {"R0000001\tmail\tbn\r\nMVXNEWS\tnews\tBn\r\n",
       "R0000001\tmail\tbn\r\nMVXNEWS\tnews\tBn\r\n"},
      {"R0000001\tmail\tbn", "R0000001\tmail\tbn\nMvxNews\tnews\tBn\n"},
      {"", "MvxNews\tnews\tBn\n"},
  };
  for (const Case& c : cases) {
    dir().Write("out/Replies", c.before);
    AddReplyEntry("MvxNews", ReplyKind::kNews);
    EXPECT_EQ(dir().Read("out/Replies"), c.after);
    // The file found under another case, "Replies", is the one written; no second file is created.
    EXPECT_FALSE(dir().Exists("out/REPLIES"));
  }
}

TEST_F(SoupExporterTest, UnknownAreasAndAMissingNewsrc) {
  dir().Write("newsrc", "no.such.group: 1-5\nnews.test: 1\n");
  Write("news.test", "news", kLocal);
  Write("EMAIL", "mail", kLocal);
  ASSERT_EQ(Export(), 0);
  // An unknown group in newsrc is reported, but the export goes on with exit code 0 and both
  // packets are written.
  EXPECT_EQ(err(), Report(MessageText(kMsgSoupExportOfArea, "no.such.group"),
                          MessageText(kMsgUnknownExportArea, "no.such.group")));
  EXPECT_EQ(PacketMessages(dir().Read("out/MvxNews.MSG")).size(), 1u);
  EXPECT_EQ(PacketMessages(dir().Read("out/MvxMail.MSG")).size(), 1u);

  // Without the newsrc file the whole stage ends: the mail stays too.
  fs::remove(Path("newsrc"));
  Write("EMAIL", "mail two", kLocal);
  ASSERT_EQ(Export(), 0);
  // The missing newsrc is reported with the error number, its text and the path.
  EXPECT_EQ(err(), Report(MessageText(kMsgSoupExport),
                          MessageText(kMsgCannotOpenFile,
                                      Params({"2 (No such file or directory)", Path("newsrc")}))));
  // The mail exported in the first run stays sent, and the new one keeps kAttrLocal.
  EXPECT_EQ(Attributes("EMAIL"), (std::vector<uint32_t>{kSent, kLocal}));
}

TEST_F(SoupExporterTest, AFailedWriteLeavesTheMessageUnsentAndThePacketWhole) {
  dir().Write("newsrc", "comp.misc: 1\n");
  Write("comp.misc", "small", kLocal);
  Write("comp.misc", "big", kLocal, {std::string(6000, 'x') + "\r"});
  // The *.MSG area changes its messages in place, so only the packet grows.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  // With a limit of 4096 bytes the small message fits, and the write of the big one fails with
  // EFBIG, shown as 27.
  limited.rlim_cur = 4096;
  // Ignoring SIGXFSZ turns a write over the limit into an error return instead of ending the test
  // process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int exit_code = Export();
  // The limit and the handler are restored before any check, so later code writes freely.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  // The failed write is fatal: exit code 1 and a fatal report.
  EXPECT_EQ(exit_code, 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgSoupExportOfArea, "comp.misc"),
                               MessageText(kMsgCannotWriteSoupMessage, "27 (File too large)")));
  const std::string packet = dir().Read("out/MvxNews.MSG");
  const std::vector<std::string> messages = PacketMessages(packet);
  // No part of the big message is left in the packet.
  ASSERT_EQ(messages.size(), 1u) << packet.size();
  EXPECT_NE(messages[0].find("Subject: small\n"), std::string::npos);
  // The big message keeps kAttrLocal alone, so it is sent later.
  EXPECT_EQ(Attributes("comp.misc"), (std::vector<uint32_t>{kSent, kLocal}));

  // The next run sends it.
  FreshLists();
  // After FreshLists, the area has to be defined again.
  DefineArea("AREADEF comp.misc \"Misc\" * NEWS FTS1 " + Path("misc") + " . ()");
  ASSERT_EQ(Export(), 0) << err();
  EXPECT_EQ(PacketMessages(dir().Read("out/MvxNews.MSG")).size(), 2u);
  // The next run appends the big message, and both messages are now marked sent.
  EXPECT_EQ(Attributes("comp.misc"), (std::vector<uint32_t>{kSent, kSent}));
}

}  // namespace
}  // namespace morvex::testing
