/*
 * Tests the import of SOUP packets from an import directory into message areas. The fixture
 * defines two news areas and a mail area, points SoupImportOptions at the directory and the mail
 * area, and runs ImportSoup with the run lists of the moment. Each test writes an AREAS file and
 * its message files or copies a sample packet, then reads back each area's messages, the files
 * left in the directory, the lines left in AREAS and the reports. Text files split at "#! rnews"
 * lines and mail split at lines beginning with "From " are covered, as are length-prefixed binary
 * files, unsafe prefixes, damaged files, long lines, write failures and a termination signal. A
 * file not fully imported is renamed with ".kept" and holds just what was not written.
 */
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
#include "platform/file_change_hook.h"
#include "platform/signals.h"
#include "soup/soup_test_util.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Four bytes, most significant first: 1000 gives 0x00, 0x00, 0x03, 0xE8.
std::string BigEndian(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// A binary message file of the given messages.
std::string Binary(const std::vector<std::string>& messages) {
  std::string bytes;
  // Each message follows its length, and there is nothing between messages.
  for (const std::string& m : messages) bytes += BigEndian(static_cast<uint32_t>(m.size())) + m;
  return bytes;
}

// A disk with room for `room` more bytes under `prefix`: a write that would
// make a file there larger than the room allows fails with ENOSPC and puts
// down nothing.
class FullDisk : public platform::FileChangeHook {
 public:
  FullDisk(std::string prefix, uint64_t room) : prefix_(std::move(prefix)), room_(room) {}

  // Only writes to paths beginning with the prefix count. The growth is how far the write reaches
  // past the current size: a size of 1000, an offset of 900 and a length of 300 give an end of
  // 1200 and a growth of 200. Overwriting inside the file costs nothing.
  platform::FileChangeOutcome BeforeChange(const platform::FileChange& change) override {
    if (change.kind != platform::FileChangeKind::kWrite || !change.path.starts_with(prefix_)) {
      return {};
    }
    const uint64_t end = change.offset + change.length;
    const uint64_t growth = end > change.size ? end - change.size : 0;
    // A write that does not fit fails whole, and the room is left as it was.
    if (growth > room_) return {ENOSPC, 0};
    room_ -= growth;
    return {};
  }

 private:
  std::string prefix_;
  uint64_t room_;
};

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
    // The import directory ends with a separator, and the reports show it that way.
    options_.directory = Path("in/");
    // The AREAS lines of mail name other areas, yet their messages go to EMAIL. The name "Email"
    // finds that area whatever its case.
    options_.mail_area = "Email";
  }

  // Every message of an area, read back from its base.
  std::vector<std::unique_ptr<Message>> Messages(const std::string& tag) {
    std::vector<std::unique_ptr<Message>> messages;
    Area* area = FindArea(tag);
    // A missing tag fails the test but still returns an empty list, so the caller goes on.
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

  // Sorted, so that the comparisons do not depend on directory order.
  std::vector<std::string> ImportDirectory() const { return SortedNames(Path("in")); }

  // Imports with options_ and the run lists of the moment.
  int Import() {
    // The lists are taken at each call because tests call FreshLists and define areas again
    // between imports.
    options_.areas = g.area_list;
    options_.written_areas = g.written_area_list;
    return Run([this] { ImportSoup(options_); });
  }

  static std::vector<std::string> Written() {
    std::vector<std::string> names;
    // The names are copied in list order.
    for (const std::string& name : *g.written_area_list) names.push_back(name);
    return names;
  }

  SoupImportOptions options_;
};

TEST_F(SoupImporterTest, NewsAndMailGoIntoTheirAreasAndThePacketIsDeleted) {
  // Names in any case: a packet unpacked in lower case is found as well.
  dir().Write("in/areas", "0000001\tnews.test\tun\n0000002\tanything\tmn\n");
  // Neither count matches its article (the first article is 31 bytes), so each article ends at the
  // next separator line or at the end of the file.
  dir().Write("in/0000001.msg",
              "#! rnews 40\nSubject: first\nFrom: a@x\n\nline\n#! rnews 9\nSubject: second\n");
  // Every line beginning with "From " starts a new mail, the second one included.
  dir().Write("in/0000002.MSG",
              "From POPmail Tue Mar  5 11:02:13 1996\nSubject: mail one\n\nbody\n"
              "From here on a new message\nSubject: mail two\n");
  ASSERT_EQ(Import(), 0) << err();
  EXPECT_EQ(err(), "");
  // The message files and AREAS are deleted once all of them are imported.
  EXPECT_TRUE(ImportDirectory().empty());

  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0]->subject, "first");
  EXPECT_EQ(news[0]->from, "a@x");
  // Imported body lines end with CR.
  EXPECT_EQ(news[0]->lines, std::vector<std::string>{"line\r"});
  EXPECT_EQ(news[1]->subject, "second");
  EXPECT_EQ(news[1]->attr & 0xFFFF, 0u);
  // The importer adds a PID kludge with the program id.
  EXPECT_EQ(news[1]->GetKludge("PID:"), kProgramId);
  // Without a Message-ID the base gives the message an MSGID of its own.
  EXPECT_EQ(news[1]->GetKludge("MSGID:").substr(0, 10), "2:320/100 ");

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 2u);
  EXPECT_EQ(mail[0]->subject, "mail one");
  EXPECT_EQ(mail[0]->lines, std::vector<std::string>{"body\r"});
  EXPECT_EQ(mail[1]->subject, "mail two");
  // The mail area is listed by the name the options give, "Email", not by its tag.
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
  EXPECT_EQ(first.GetKludge("CHRS:"), "LATIN-1 2");
  // The MSGID kludge starts with the article's Message-ID followed by a space.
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
  // GetKludge would not show a second copy, so the Received: kludges are counted.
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
  // Each unsupported encoding is reported with the file and its area, and that file is not read.
  EXPECT_EQ(err(), Report(location3, MessageText(kMsgUnsupportedEncoding,
                                                 Params({Path("in/0000003.MSG"), "ic"}))) +
                       Report(location4, MessageText(kMsgUnsupportedEncoding,
                                                     Params({Path("in/0000004.MSG"), "Mn"}))));
  // Their lines stay in AREAS, the lines of the files imported go.
  EXPECT_EQ(ImportDirectory(),
            (std::vector<std::string>{"0000003.IDX", "0000004.MSG", "AREAS"}));
  // AREAS keeps exactly the two lines not imported.
  EXPECT_EQ(dir().Read("in/AREAS"), "0000003\tcomp.answers\tic\n0000004\tmmdf.box\tMn\n");

  auto mail = Messages("EMAIL");
  ASSERT_EQ(mail.size(), 1u);
  EXPECT_EQ(mail[0]->subject, "Binary mail");
  // A binary mail is not split at a line beginning with "From ": its length alone delimits it.
  EXPECT_EQ(mail[0]->lines,
            (std::vector<std::string>{"First line\r", "From here on the body goes on\r"}));
  auto news = Messages("comp.os.os2.misc");
  ASSERT_EQ(news.size(), 2u);
  // Likewise a binary news message keeps a separator-like line as text.
  EXPECT_EQ(news[0]->lines, (std::vector<std::string>{"#! rnews 12 is only text here\r", "End\r"}));
  EXPECT_EQ(news[1]->subject, "CR LF lines");
  // CR LF endings become a single CR.
  EXPECT_EQ(news[1]->lines, (std::vector<std::string>{"one\r", "two\r"}));
}

// The count of "#! rnews N" is the length of the article; a body line that
// looks like a separator is text then. A count that does not end where the
// file ends or the next separator line begins is not trusted.
TEST_F(SoupImporterTest, TheRnewsCountDelimitsTheArticle) {
  // The count is exactly the article's length, so it is trusted.
  const auto counted = [](const std::string& article, const std::string& line_end = "\n") {
    return "#! rnews " + std::to_string(article.size()) + line_end + article;
  };
  // quoting is 83 bytes. A count of 40 ends inside "A batch line...", a count of 17 ends after the
  // Subject line where no separator follows, and 4000 runs past the end, so none of them is
  // trusted.
  const std::string quoting = "Subject: quoting\n\nA batch line looks like this:\n"
                              "#! rnews 20\nSubject: not a message\n";
  // The separator itself ends with CR LF here, and the count still matches.
  const std::string crlf = "Subject: crlf\r\n\r\n#! rnews 3\r\n";
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> subjects;
  };
  const std::vector<Case> cases = {
      {"counted", counted(quoting) + counted("Subject: next\n"), {"quoting", "next"}},
      {"counted to the end of the file", counted(quoting), {"quoting"}},
      {"CR LF lines", counted(crlf, "\r\n") + counted("Subject: b\r\n", "\r\n"), {"crlf", "b"}},
      {"counted extra text", "#! rnews 9 extra\nSubject: x\n", {"x"}},
      // Counts that are not trusted: the next separator line ends the article.
      {"count ends inside a line", "#! rnews 40\n" + quoting, {"quoting", "not a message"}},
      {"count past the end", "#! rnews 4000\n" + quoting, {"quoting", "not a message"}},
      {"count ends on another line", "#! rnews 17\n" + quoting, {"quoting", "not a message"}},
      {"no count", "#! rnews \n" + quoting, {"quoting", "not a message"}},
      {"not a number", "#! rnews 12x\n" + quoting, {"quoting", "not a message"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with fresh lists and an empty base.
    FreshLists();
    fs::remove_all(Path("news"));
    fs::create_directories(Path("news"));
    DefineArea("AREADEF news.test \"News\" * NEWS SQUISH " + Path("news/test") + " . ()");
    dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
    dir().Write("in/0000001.MSG", c.bytes);
    ASSERT_EQ(Import(), 0) << err();
    EXPECT_EQ(err(), "");
    std::vector<std::string> subjects;
    for (const auto& message : Messages("news.test")) subjects.push_back(message->subject);
    EXPECT_EQ(subjects, c.subjects);
  }
  // The article keeps its separator-like line as text.
  const auto news = Messages("news.test");
  // This import goes into the base the last case left, so only the message it adds is compared.
  dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
  dir().Write("in/0000001.MSG", counted(quoting));
  ASSERT_EQ(Import(), 0) << err();
  const auto all = Messages("news.test");
  ASSERT_EQ(all.size(), news.size() + 1);
  EXPECT_EQ(all.back()->lines,
            (std::vector<std::string>{"A batch line looks like this:\r", "#! rnews 20\r",
                                      "Subject: not a message\r"}));
}

TEST_F(SoupImporterTest, PrefixesOutsideTheImportDirectoryAreSkipped) {
  dir().Write("outside.MSG", "#! rnews 1\nSubject: secret\n\nsecret\n");
  dir().Write("in/sub/0000001.MSG", "#! rnews 1\nSubject: sub\n");
  fs::create_symlink(Path("outside.MSG"), Path("in/link.MSG"));
  // The prefixes are a parent reference, a subdirectory with either separator, "..", an empty
  // name, a symbolic link and an absolute path.
  const std::vector<std::string> prefixes = {"../outside", "sub/0000001", "sub\\0000001", "..",
                                             "",           "link",        Path("outside")};
  std::string areas;
  for (const std::string& prefix : prefixes) areas += prefix + "\tnews.test\tun\n";
  dir().Write("in/AREAS", areas);
  ASSERT_EQ(Import(), 0) << err();
  std::string expected;
  // There is one report per line, in the order of AREAS.
  for (const std::string& prefix : prefixes) {
    expected += Report(MessageText(kMsgSoupImport),
                       MessageText(kMsgSoupPrefixNotPlainName, Params({prefix, Path("in/")})));
  }
  EXPECT_EQ(err(), expected);
  EXPECT_TRUE(Messages("news.test").empty());
  // Nothing outside the import directory is read or deleted, and the link itself stays.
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
    std::string report;  // what was wrong, if anything
    std::string kept;    // what the kept file holds: what was not imported
  };
  const std::string good = "Subject: ok\n\nbody\n";
  // In "length past the end" the report gives message 3, a length of 1000 and the 5 bytes left. In
  // "partial length" it gives message 2, the 4 bytes a length field needs and the 2 there. In
  // "huge length" it gives message 1 and the 18 bytes of good. The kept file starts at the length
  // field that failed.
  const std::vector<Case> cases = {
      {"empty text", "un", "", 0, "", ""},
      {"empty binary", "Bn", "", 0, "", ""},
      {"NUL bytes", "un", "#! rnews 9\nSubject: a\0b\n\n\0\n"s, 1, "", ""},
      {"no body", "un", "#! rnews 9\nSubject: only a header", 1, "", ""},
      {"only separators", "un", "#! rnews 1\n#! rnews 2\n#! rnews 3\n", 3, "", ""},
      {"length past the end", "Bn", Binary({good, good}) + BigEndian(1000) + "short", 2,
       MessageText(kMsgSoupMessageBeyondFile, "3\f1000\f5"), BigEndian(1000) + "short"},
      {"partial length", "Bn", Binary({good}) + "\0\0"s, 1,
       MessageText(kMsgSoupMessageBeyondFile, "2\f4\f2"), "\0\0"s},
      {"huge length", "Bn", BigEndian(0xFFFFFFFF) + good, 0,
       MessageText(kMsgSoupMessageBeyondFile, "1\f4294967295\f18"), BigEndian(0xFFFFFFFF) + good},
      {"empty message", "Bn", Binary({""}), 1, "", ""},
      {"no separator", "un", "Subject: no separator\n\nbody\n#! rnews 5\nSubject: x\n", 0,
       MessageText(kMsgSoupSeparatorMissing, "#! rnews "),
       "Subject: no separator\n\nbody\n#! rnews 5\nSubject: x\n"},
  };
  const std::string file = Path("in/0000001.MSG");
  const std::string kept = Path("in/0000001.MSG.kept");
  const std::string location = MessageText(kMsgSoupFileOfArea, Params({file, "news.test"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshLists();
    fs::remove_all(Path("in"));
    fs::remove_all(Path("news"));
    fs::create_directories(Path("in"));
    fs::create_directories(Path("news"));
    DefineArea("AREADEF news.test \"News\" * NEWS SQUISH " + Path("news/test") + " . ()");
    const std::string areas = "0000001\tnews.test\t" + c.encoding + "\n";
    dir().Write("in/AREAS", areas);
    dir().Write("in/0000001.MSG", c.bytes);
    ASSERT_EQ(Import(), 0) << err();
    EXPECT_EQ(Messages("news.test").size(), c.messages);
    // A file imported without a report is deleted, and so is AREAS.
    if (c.report.empty()) {
      EXPECT_EQ(err(), "");
      EXPECT_TRUE(ImportDirectory().empty());
      continue;
    }
    // The kept report depends on the count: kMsgSoupFileKept when no message was imported,
    // kMsgSoupMessagesKept otherwise.
    const std::string imported = IntToStr(static_cast<int32_t>(c.messages));
    EXPECT_EQ(err(), Report(location, c.report) +
                         Report(location, c.messages == 0
                                              ? MessageText(kMsgSoupFileKept,
                                                            Params({file, imported, kept}))
                                              : MessageText(kMsgSoupMessagesKept,
                                                            Params({file, imported, kept}))));
    // The file is renamed with ".kept", and its AREAS line stays.
    EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000001.MSG.kept", "AREAS"}));
    EXPECT_EQ(dir().Read("in/0000001.MSG.kept"), c.kept);
    EXPECT_EQ(dir().Read("in/AREAS"), areas);
  }
}

TEST_F(SoupImporterTest, LongLinesAndPoisonBytes) {
  const std::string header_line = "X-Long: " + std::string(100000, 'h');
  const std::string body_line(100000, 'b');
  dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
  // The Subject line carries a control byte before "INTL", and a 70000-byte line follows in the
  // header. The empty article after "#! rnews 2" makes the second message.
  dir().Write("in/0000001.MSG", "#! rnews 1\n" + header_line +
                                    "\nSubject: S\x01"
                                    "INTL 1:1/1 2:2/2\n" +
                                    std::string(70000, 'n') + "\n\n" + body_line +
                                    "\n#! rnews 2\n");
  ASSERT_EQ(Import(), 0) << err();
  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 2u);
  const Message& msg = *news[0];
  // The control byte becomes a space, so no INTL kludge comes of it.
  EXPECT_EQ(msg.subject, "S INTL 1:1/1 2:2/2");
  // The long header is kept as a kludge, cut to 247 characters.
  EXPECT_EQ(msg.GetKludge("X-Long:"), std::string(247, 'h'));
  EXPECT_FALSE(msg.FindKludge("INTL "));
  std::string body;
  // The lines are joined because the long body line may be stored in pieces. The text must be the
  // whole line and one CR.
  for (const std::string& line : msg.lines) body += line;
  EXPECT_EQ(body, body_line + "\r");
}

TEST_F(SoupImporterTest, AnUnknownAreaIsFatalAndAreasKeepsTheLinesNotDone) {
  dir().Write("in/AREAS",
              "0000001\tnews.test\tun\n0000002\tno.such.group\tun\n0000003\tnews.test\tun\n");
  for (const char* name : {"in/0000001.MSG", "in/0000002.MSG", "in/0000003.MSG"}) {
    dir().Write(name, "#! rnews 1\n");
  }
  // An unknown area is fatal, with exit code 1.
  EXPECT_EQ(Import(), 1);
  EXPECT_EQ(err(), FatalReport(MessageText(kMsgSoupImport),
                               MessageText(kMsgUnknownMessageArea, "no.such.group")));
  EXPECT_EQ(Messages("news.test").size(), 1u);
  // The file done before it is deleted; the unknown one and those after it stay with their lines.
  EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000002.MSG", "0000003.MSG", "AREAS"}));
  EXPECT_EQ(dir().Read("in/AREAS"), "0000002\tno.such.group\tun\n0000003\tnews.test\tun\n");
}

// Every line of AREAS that a run could not finish stays in it, so that no
// file the packet left behind is without its line; the lines done go.
TEST_F(SoupImporterTest, AreasKeepsExactlyTheLinesNotDone) {
  // With no mail area, the mail line cannot be imported.
  options_.mail_area.clear();
  const std::vector<std::string> staying = {
      "0000002\tnews.test\tun",  // does not begin with its separator: kept aside
      "0000003\tanything\tmn",   // mail, but SOUPEMAIL is empty
      "0000004\tcomp.answers\tic",
      "0000006\t\tun",  // no area
  };
  // AREAS also holds 0000005, whose file does not exist, the prefix "../x", an empty line and
  // 0000007.
  dir().Write("in/AREAS",
              "0000001\tnews.test\tun\n" + staying[0] + "\n" + staying[1] + "\n" + staying[2] +
                  "\n0000005\tnews.test\tun\n../x\tnews.test\tun\n\n" + staying[3] +
                  "\n0000007\tnews.test\tun\n");
  dir().Write("in/0000001.MSG", "#! rnews 1\nSubject: one\n");
  dir().Write("in/0000002.MSG", "Subject: no separator\n");
  for (const char* name : {"in/0000003.MSG", "in/0000004.MSG", "in/0000006.MSG"}) {
    dir().Write(name, "x");
  }
  dir().Write("in/0000007.MSG", "#! rnews 1\nSubject: seven\n");
  ASSERT_EQ(Import(), 0) << err();
  auto news = Messages("news.test");
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[1]->subject, "seven");
  const std::string stage = MessageText(kMsgSoupImport);
  const std::string file2 = Path("in/0000002.MSG");
  const std::string location2 = MessageText(kMsgSoupFileOfArea, Params({file2, "news.test"}));
  const std::string file4 = Path("in/0000004.MSG");
  // The reports follow AREAS order. The missing file gives its error number and text, and the
  // empty line gives no report.
  EXPECT_EQ(
      err(),
      Report(location2, MessageText(kMsgSoupSeparatorMissing, "#! rnews ")) +
          Report(location2,
                 MessageText(kMsgSoupFileKept, Params({file2, "0", Path("in/0000002.MSG.kept")}))) +
          Report(stage, MessageText(kMsgSoupMailAreaMissing, Path("in/0000003.MSG"))) +
          Report(MessageText(kMsgSoupFileOfArea, Params({file4, "comp.answers"})),
                 MessageText(kMsgUnsupportedEncoding, Params({file4, "ic"}))) +
          Report(MessageText(kMsgSoupFileOfArea, Params({Path("in/0000005.MSG"), "news.test"})),
                 MessageText(kMsgCannotOpenSoupFile,
                             Params({Path("in/0000005.MSG"), "2 (No such file or directory)"}))) +
          Report(stage, MessageText(kMsgSoupPrefixNotPlainName, Params({"../x", Path("in/")}))) +
          Report(stage, MessageText(kMsgSoupAreaNameMissing, Path("in/0000006.MSG"))));
  // The lines of 0000001, 0000005 and 0000007, the "../x" line and the empty line go. The line of
  // 0000002 stays although its file is now kept under another name.
  const std::string expected_areas =
      staying[0] + "\n" + staying[1] + "\n" + staying[2] + "\n" + staying[3] + "\n";
  EXPECT_EQ(dir().Read("in/AREAS"), expected_areas);
  EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000002.MSG.kept", "0000003.MSG",
                                                         "0000004.MSG", "0000006.MSG", "AREAS"}));

  // The next run leaves the kept file's line alone without a word, and
  // reports the others again.
  ASSERT_EQ(Import(), 0) << err();
  EXPECT_EQ(dir().Read("in/AREAS"), expected_areas);
  EXPECT_EQ(err().find(file2), std::string::npos) << err();
  EXPECT_NE(err().find(MessageText(kMsgSoupMailAreaMissing, Path("in/0000003.MSG"))),
            std::string::npos);
}

TEST_F(SoupImporterTest, AFileWhoseMessagesCouldNotAllBeWrittenIsKept) {
  // Each *.MSG message is a file of its own: with a file size limit of 4096
  // bytes the big message cannot be written (its 190-byte header makes it
  // too big), the small ones can, and so can the kept file.
  const std::string big = "From b\nSubject: big\n\n" + std::string(3990, 'x') + "\n";
  const std::string packet =
      "From a\nSubject: small\n\none\n" + big + "From c\nSubject: small too\n";
  // "mn" is mail in text form, split at lines beginning with "From ".
  dir().Write("in/AREAS", "0000001\tEmail\tmn\n");
  dir().Write("in/0000001.MSG", packet);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 4096;
  // SIGXFSZ is ignored, so the failed write returns an error instead of ending the process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int exit_code = Import();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  // A failed message write is reported but is not fatal.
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
  // The count "2" is of the small messages written.
  EXPECT_NE(err().find(Report(location, MessageText(kMsgSoupMessagesKept,
                                                    Params({Path("in/0000001.MSG"), "2",
                                                            Path("in/0000001.MSG.kept")})))),
            std::string::npos)
      << err();
  // The kept file holds the big message alone: imported again, nothing doubles.
  EXPECT_EQ(dir().Read("in/0000001.MSG.kept"), big);
  EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000001.MSG.kept", "AREAS"}));
}

// A full disk stops the import of a file at the first message that does not
// fit, with one report; the kept file holds exactly the messages not
// written, so importing it once there is room again duplicates nothing.
TEST_F(SoupImporterTest, AFullDiskKeepsExactlyTheMessagesNotWritten) {
  std::vector<std::string> articles;
  std::string packet;
  // Each article is over 900 bytes and carries a count that matches it, so the articles split
  // exactly at their separators.
  for (int i = 1; i <= 6; ++i) {
    const std::string article = "Subject: article " + std::to_string(i) + "\n\n" +
                                std::string(900, static_cast<char>('a' + i)) + "\n";
    articles.push_back("#! rnews " + std::to_string(article.size()) + "\n" + article);
    packet += articles.back();
  }
  struct Case {
    std::string name;
    std::string full;  // the files on the full disk
  };
  // Room for the kept file beside the packet, or none anywhere: then the
  // file is reduced in place.
  const Case cases[] = {{"full base", Path("news/")}, {"full disk", dir().path()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshLists();
    fs::remove_all(Path("news"));
    fs::remove_all(Path("in"));
    fs::create_directories(Path("news"));
    fs::create_directories(Path("in"));
    DefineArea("AREADEF news.test \"News\" * NEWS SQUISH " + Path("news/test") + " . ()");
    dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
    dir().Write("in/0000001.MSG", packet);
    int exit_code = 0;
    {
      // 2500 bytes of room: the test only requires that some articles fit and some do not.
      FullDisk disk(c.full, 2500);
      // The hook is active only inside this block, so the checks and the later import write
      // freely.
      platform::ScopedFileChangeHook hook(&disk);
      exit_code = Import();
    }
    ASSERT_EQ(exit_code, 0) << err();
    const std::size_t written = Messages("news.test").size();
    ASSERT_GT(written, 0u);
    ASSERT_LT(written, articles.size());
    const std::string location =
        MessageText(kMsgSoupFileOfArea, Params({Path("in/0000001.MSG"), "news.test"}));
    // There is one write report, then the kept report with the count of messages written.
    EXPECT_EQ(err(), Report(location, MessageText(kMsgCannotWriteIntoArea,
                                                  Params({"28 (No space left on device)",
                                                          "news.test", Path("news/test")}))) +
                         Report(location, MessageText(kMsgSoupMessagesKept,
                                                      Params({Path("in/0000001.MSG"),
                                                              IntToStr(static_cast<int>(written)),
                                                              Path("in/0000001.MSG.kept")}))));
    std::string not_written;
    for (std::size_t i = written; i < articles.size(); ++i) not_written += articles[i];
    // The kept file holds the unwritten articles with their separators, in order.
    EXPECT_EQ(dir().Read("in/0000001.MSG.kept"), not_written);
    EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000001.MSG.kept", "AREAS"}));

    // There is room again: the sysop imports the kept file.
    fs::rename(Path("in/0000001.MSG.kept"), Path("in/0000001.MSG"));
    ASSERT_EQ(Import(), 0) << err();
    std::vector<std::string> subjects;
    for (const auto& message : Messages("news.test")) subjects.push_back(message->subject);
    // Every article appears once, in order: nothing was written twice.
    EXPECT_EQ(subjects, (std::vector<std::string>{"article 1", "article 2", "article 3",
                                                  "article 4", "article 5", "article 6"}));
    EXPECT_TRUE(ImportDirectory().empty());
  }
}

TEST_F(SoupImporterTest, ATerminationSignalStopsTheImport) {
  platform::InstallTerminationHandlers();
  // A SIGTERM is pending before the import starts.
  raise(SIGTERM);
  dir().Write("in/AREAS", "0000001\tnews.test\tun\n");
  dir().Write("in/0000001.MSG", "#! rnews 1\nSubject: one\n#! rnews 2\nSubject: two\n");
  // Between two files: the packet stays as it is.
  EXPECT_EQ(Import(), 128 + SIGTERM);
  EXPECT_EQ(ImportDirectory(), (std::vector<std::string>{"0000001.MSG", "AREAS"}));
  // Between two messages: ImportFile stops and says so.
  Area* area = FindArea("news.test");
  ASSERT_TRUE(area->OpenBase());
  // ImportFile is called directly on an open base while the signal is still pending.
  SharedFile file(Path("in/0000001.MSG"), kSharedRead);
  FileImport result = ImportFile(*area, file, 'u', "news.test", g.written_area_list);
  area->CloseBase();
  // The signal is cleared so that it does not reach later code.
  platform::ClearPendingTerminationSignal();
  EXPECT_TRUE(result.interrupted);
  EXPECT_FALSE(result.complete);
  // The one range from offset 0 to the end means the whole file is still unwritten.
  EXPECT_EQ(result.not_written, (std::vector<FileRange>{{0, FileRange::kToEnd}}));
  EXPECT_EQ(result.imported, 0);
  EXPECT_TRUE(Messages("news.test").empty());
}

TEST_F(SoupImporterTest, ErrorsFileWithoutAreas) {
  dir().Write("in/Errors", "first\r\nsecond\n");
  // As a terminal, the console shows the Errors lines as well.
  guard_.console.terminal = true;
  ASSERT_EQ(Import(), 0);
  // "\x1b[K" clears the rest of the console line first, and CR LF endings are shown as LF.
  EXPECT_EQ(guard_.console.out, "\r\x1b[K" + MessageText(kMsgSoupErrorsBegin) +
                                    "\nfirst\nsecond\n" + MessageText(kMsgSoupErrorsEnd) + "\n");
  // The Errors file is deleted once shown.
  EXPECT_TRUE(ImportDirectory().empty());
}

}  // namespace
}  // namespace morvex::testing
