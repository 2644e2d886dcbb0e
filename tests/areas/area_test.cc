/*
 * Tests how a single Area parses AREA and AREADEF lines, reports definition errors, derives its
 * origin line, and opens its message base with a use count. Further tests cover how it fills in
 * new messages, replies and finished messages. The fixture sets the main address to 2:123/4, which
 * appears in every derived origin that has no address of its own. Parse builds a fresh Area for
 * each line, so nothing carries over between cases. Origin files and bases are written into the
 * test directory through dir() and Path.
 */
#include "areas/area.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "areas/areas_test_util.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "msgbase/message_address.h"
#include "msgbase/msg_dir_base.h"
#include "msgbase/squish_base.h"
#include "platform/system_error.h"
#include "support/text.h"

namespace morvex {
namespace {

using testing::AreasTest;

FidoAddress Address(const char* text) {
  FidoAddress address;
  ParseAddress(text, &address);
  return address;
}

class AreaTest : public AreasTest {
 protected:
  // This address is what origins and new messages fall back to when a definition gives none.
  AreaTest() { g.settings.main_address = Address("2:123/4"); }

  std::unique_ptr<Area> Parse(const std::string& line) {
    auto area = std::make_unique<Area>();
    area->ParseDefinition(line);
    return area;
  }
};

TEST_F(AreaTest, AreaLines) {
  struct Case {
    std::string line;
    BaseType format;
    AreaKind kind;
    std::string path;
    uint32_t attributes;
  };
  // Base format and area kind come from the two type letters, in either case; blanks and tabs both
  // separate fields, and "R/O" adds no bit to the attributes.
  const Case cases[] = {
      {"AREA NETMAIL \"Net mail\" FN /msg/net PVT", BaseType::kFts1, AreaKind::kNet, "/msg/net",
       kAttrPrivate},
      {"AREA netmail \"Net mail\" fn /msg/net pvt", BaseType::kFts1, AreaKind::kNet, "/msg/net",
       kAttrPrivate},
      {"AREA NETMAIL \"Net mail\" MN /msg/net", BaseType::kSquish, AreaKind::kNet, "/msg/net", 0},
      {"AREA GENERAL \"General talk\"  ME\t/msg/general  PVT HLD R/O", BaseType::kSquish,
       AreaKind::kEcho, "/msg/general", kAttrPrivate | kAttrHold},
      {"AREA SYSOP \"\" fl /msg/sysop", BaseType::kFts1, AreaKind::kLocal, "/msg/sysop", 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Area> area = Parse(c.line);
    ASSERT_TRUE(area->valid) << c.line << " " << area->error_code;
    EXPECT_EQ(area->format, c.format) << c.line;
    EXPECT_EQ(area->kind, c.kind) << c.line;
    EXPECT_EQ(area->path, c.path) << c.line;
    EXPECT_EQ(area->default_attributes, c.attributes) << c.line;
    // None of these AREA lines sets an address or an origin.
    EXPECT_FALSE(area->has_address) << c.line;
    EXPECT_EQ(area->origin, "") << c.line;
  }
  // Blanks inside the quotes around the description are trimmed away.
  std::unique_ptr<Area> area = Parse("AREA GENERAL \" General talk \" ME /msg/general");
  EXPECT_EQ(area->tag, "GENERAL");
  EXPECT_EQ(area->description, "General talk");
}

TEST_F(AreaTest, AnUnknownAttributeIsReportedAndSkipped) {
  std::unique_ptr<Area> area;
  // Run gives 0: an unknown attribute is reported but not fatal, and the attributes after it still
  // count.
  EXPECT_EQ(Run([&] { area = Parse("AREA NET \"x\" FN /msg/net XYZ PVT"); }), 0);
  EXPECT_TRUE(area->valid);
  EXPECT_EQ(area->default_attributes, kAttrPrivate);
  EXPECT_NE(err().find(MessageText(kMsgUnknownAttribute, "XYZ")), std::string::npos) << err();
}

TEST_F(AreaTest, DefinitionErrors) {
  struct Case {
    std::string line;
    uint16_t code;
  };
  // In the 290-character case the quote does not close within the 255-character working copy, so
  // the rest of the line becomes the description, the type reads as missing, and the type error
  // results.
  const Case cases[] = {
      {"AREA", kMsgAreaDescriptionNotQuoted},
      {"AREA GENERAL", kMsgAreaDescriptionNotQuoted},
      {"AREA GENERAL General\" ME /msg", kMsgAreaDescriptionNotQuoted},
      // No tag: the description is taken for it.
      {"AREA  \"General\" ME /msg", kMsgAreaDescriptionNotQuoted},
      {"AREA GENERAL \"General\" MEE /msg", kMsgAreaTypeNotTwoLetters},
      {"AREA GENERAL \"General\" M /msg", kMsgAreaTypeNotTwoLetters},
      // No closing quote: the rest is description.
      {"AREA GENERAL \"General", kMsgAreaTypeNotTwoLetters},
      {"AREA GENERAL \"General\" SE /msg", kMsgUnknownBaseFormat},
      {"AREA GENERAL \"General\" MX /msg", kMsgUnknownAreaKind},
      {"AREA GENERAL \"" + std::string(290, 'x') + "\" ME /msg", kMsgAreaTypeNotTwoLetters},
      {"AREADEF GENERAL General ECHO SQUISH /msg . ()", kMsgAreaDescriptionNotQuoted},
      {"AREADEF GENERAL \"General\" grp ECHOES SQUISH /msg . ()", kMsgUnknownAreaKind},
      {"AREADEF GENERAL \"General\" grp ECHO JAM /msg . ()", kMsgUnknownBaseFormat},
      {"AREADEF GENERAL \"General\" grp ECHO SQUISH /msg . PVT", kMsgAttributesNotInParentheses},
      {"AREADEF GENERAL \"General\" grp ECHO SQUISH /msg .", kMsgAttributesNotInParentheses},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Area> area = Parse(c.line);
    EXPECT_FALSE(area->valid) << c.line;
    EXPECT_EQ(area->error_code, c.code) << c.line;
  }
}

TEST_F(AreaTest, DefinitionErrorsHaveTexts) {
  for (uint16_t code :
       {kMsgAreaDescriptionNotQuoted, kMsgAreaTypeNotTwoLetters, kMsgUnknownBaseFormat,
        kMsgUnknownAreaKind, kMsgAttributesNotInParentheses}) {
    // Each definition error has a catalog text of its own, not a generic "Undefined" one.
    EXPECT_EQ(DefinitionErrorText(code), MessageText(code));
    EXPECT_EQ(DefinitionErrorText(code).find("Undefined"), std::string::npos);
  }
}

TEST_F(AreaTest, AreaDefLines) {
  // AREADEF fields in order: tag, quoted description, group, kind, format, path, address or '.',
  // attributes in parentheses, then an optional quoted origin; '.' leaves the main address to end
  // the origin.
  std::unique_ptr<Area> area =
      Parse("AREADEF alt.test \"Test group\" grp news squish /msg/alt.test . (LOC) \"My BBS\"");
  ASSERT_TRUE(area->valid) << area->error_code;
  EXPECT_EQ(area->kind, AreaKind::kNews);
  EXPECT_EQ(area->format, BaseType::kSquish);
  EXPECT_EQ(area->path, "/msg/alt.test");
  EXPECT_EQ(area->default_attributes, kAttrLocal);
  EXPECT_FALSE(area->has_address);
  EXPECT_EQ(area->origin, "My BBS (2:123/4)");

  // The explicit address serves both as the area's own address and as the origin's suffix.
  area = Parse("AREADEF NET \"Netmail\" * NET FTS1 /msg/net 2:5/6.7 (PVT CRA) \"My BBS\"");
  ASSERT_TRUE(area->valid);
  EXPECT_EQ(area->kind, AreaKind::kNet);
  EXPECT_EQ(area->format, BaseType::kFts1);
  EXPECT_TRUE(area->has_address);
  EXPECT_EQ(area->address, Address("2:5/6.7"));
  EXPECT_EQ(area->default_attributes, kAttrPrivate | kAttrCrash);
  EXPECT_EQ(area->origin, "My BBS (2:5/6.7)");

  struct Case {
    std::string origin_part;
    std::string origin;
  };
  // A leading "Origin:" and blanks are stripped, an unterminated quote keeps the rest, and an
  // unquoted or empty origin gives none.
  const Case origins[] = {
      {"\"My BBS (1:2/3)\"", "My BBS (1:2/3)"},  // already ends in ")"
      {"\"  Origin: My BBS \"", "My BBS (2:123/4)"},
      {"\"\"", ""},
      {"", ""},
      {"\"Unterminated origin", "Unterminated origin (2:123/4)"},
      {"My BBS", ""},  // not in quotes: no origin
  };
  for (const Case& c : origins) {
    area = Parse("AREADEF LOC \"Local\" * LOCAL FTS1 /msg/loc . () " + c.origin_part);
    ASSERT_TRUE(area->valid) << c.origin_part;
    EXPECT_EQ(area->origin, c.origin) << c.origin_part;
  }
  // An address without both a colon and a slash reads as 0:0/0.0.
  area = Parse("AREADEF LOC \"Local\" * LOCAL FTS1 /msg/loc 123 () \"BBS\"");
  EXPECT_TRUE(area->has_address);
  EXPECT_EQ(area->address, FidoAddress{});
  // The origin shows the address as "0:0/0", without a point part.
  EXPECT_EQ(area->origin, "BBS (0:0/0)");
}

TEST_F(AreaTest, TheOriginFileOfASquishArea) {
  struct Case {
    std::string file_name;
    std::string first_line;
    std::string origin;
  };
  // The origin file sits beside the Squish base with a .sqo extension, in any case; only its first
  // line counts, and only an exact "Origin:" prefix is removed before the address is added.
  const Case cases[] = {
      {"echo.sqo", "Origin: My BBS, somewhere\r\nsecond line\r\n", "My BBS, somewhere (2:123/4)"},
      {"echo.sqo", "   My BBS   \n", "My BBS (2:123/4)"},
      {"ECHO.SQO", "* Origin: My BBS\n", "* Origin: My BBS (2:123/4)"},
      {"Echo.Sqo", "My BBS (1:1/1)", "My BBS (1:1/1)"},
      {"echo.sqo", "\r\nMy BBS\r\n", ""},
      {"echo.sqo", "Origin:\n", ""},
      {"echo.sqo", "origin: My BBS\n", "origin: My BBS (2:123/4)"},  // exact case only
  };
  for (const Case& c : cases) {
    std::string written = dir().Write(c.file_name, c.first_line);
    std::unique_ptr<Area> area = Parse("AREA ECHO \"Echo\" ME " + Path("echo"));
    EXPECT_EQ(area->origin, c.origin) << c.file_name << ": " << c.first_line;
    // Each case writes a differently cased name, so removing the file keeps one case's file from
    // being found by the next.
    std::remove(written.c_str());
  }
  dir().Write("echo.sqo", "My BBS\n");
  // A *.MSG area, or a Squish area with an origin of its own, does not read it.
  EXPECT_EQ(Parse("AREA ECHO \"Echo\" FE " + Path("echo"))->origin, "");
  // The definition's own origin wins over the file.
  EXPECT_EQ(Parse("AREADEF ECHO \"Echo\" * ECHO SQUISH " + Path("echo") + " . () \"Own\"")->origin,
            "Own (2:123/4)");
  // An empty quoted origin still lets the file supply the text, and the area's own address 1:2/3
  // is the suffix.
  EXPECT_EQ(Parse("AREADEF ECHO \"Echo\" * ECHO SQUISH " + Path("echo") + " 1:2/3 () \"\"")->origin,
            "My BBS (1:2/3)");
  // No origin file: no origin, and no report.
  EXPECT_EQ(Run([&] { EXPECT_EQ(Parse("AREA X \"x\" ME " + Path("none"))->origin, ""); }), 0);
  EXPECT_EQ(err(), "");
}

TEST_F(AreaTest, DebugListsTheDefinitions) {
  g.settings.debug = true;
  g.config_location = "test location";
  const std::string log_name = Path("morvex.Log");
  dir().Write("morvex.Cfg", "");  // the log lies beside the configuration
  ASSERT_EQ(StartUp({Path("morvex")}), 0);
  g.settings.debug = true;
  g.settings.main_address = Address("2:123/4");
  g.config_location = "test location";
  Parse("AREADEF NET \"Netmail\" * NET FTS1 /msg/net 2:5/6 (PVT) \"BBS\"");
  Parse("AREA GENERAL \"General\" ME /msg/general");
  Parse("AREA BAD \"General\" MX /msg/general");  // not logged
  ResetLogForTest();
  const std::string log = dir().Read("morvex.Log");
  const std::vector<std::string> expected = {
      MessageText(kMsgAreaDefinedAt, "test location"), " *.msg, NetMail",
      MessageText(kMsgAreaPath, "/msg/net"),           MessageText(kMsgAreaTag, "NET"),
      MessageText(kMsgAreaDescription, "Netmail"),     MessageText(kMsgAreaOrigin, "BBS (2:5/6)"),
      MessageText(kMsgAreaDefaultAttributes, "Priv "), MessageText(kMsgAreaAddress, "2:5/6"),
      MessageText(kMsgAreaDefinedAt, "test location"), " Squish, EchoMail",
      MessageText(kMsgAreaPath, "/msg/general"),       MessageText(kMsgAreaTag, "GENERAL"),
      MessageText(kMsgAreaDescription, "General"),     MessageText(kMsgAreaOrigin, ""),
      MessageText(kMsgAreaDefaultAttributes, ""),      MessageText(kMsgAreaMainAddress),
  };
  // Each expected line is searched from where the previous one was found, so their order is
  // checked as well as their presence.
  std::size_t at = 0;
  for (const std::string& line : expected) {
    at = log.find(" " + line + "\n", at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
  }
  // The rejected BAD definition adds no further log lines after the GENERAL entry.
  EXPECT_EQ(log.find("/msg/general", at + 1), std::string::npos) << log;
}

TEST_F(AreaTest, OpenBaseCountsItsUsers) {
  // The *.MSG area opens this directory as it is, and the Squish area with the same path creates
  // netmail.sqd beside it.
  std::filesystem::create_directory(Path("netmail"));
  for (const char* line : {"AREA NET \"Net\" FN ", "AREA ECHO \"Echo\" ME "}) {
    std::unique_ptr<Area> area = Parse(line + Path("netmail"));
    ASSERT_TRUE(area->OpenBase());
    MessageBase* base = area->base.get();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->OpenCount(), 1);
    EXPECT_TRUE(area->OpenBase());
    // The area counts repeated opens itself and keeps the same base object.
    EXPECT_EQ(area->open_count, 2);
    EXPECT_EQ(area->base.get(), base);
    area->CloseBase();
    EXPECT_EQ(area->open_count, 1);
    EXPECT_EQ(area->base.get(), base);
    EXPECT_EQ(base->Count(), 0);
    area->CloseBase();
    EXPECT_EQ(area->open_count, 0);
    EXPECT_EQ(area->base, nullptr);
    // Closing at zero leaves the count at zero.
    area->CloseBase();
    EXPECT_EQ(area->open_count, 0);
  }
  EXPECT_TRUE(dir().Exists("netmail.sqd"));
}

TEST_F(AreaTest, OpenBaseFailures) {
  std::unique_ptr<Area> area = Parse("AREA NET \"Net\" FN " + Path("missing"));
  // A missing *.MSG directory is fatal, under the area heading.
  EXPECT_EQ(Run([&] { area->OpenBase(); }), 1);
  EXPECT_EQ(
      err(),
      FatalReport(
          MessageText(kMsgMessageAreaHeading, "NET"),
          MessageText(kMsgCannotOpenBase,
                      Params({Path("missing"), BaseError(BaseError::kMsgDirMissing).ToString()}))));

  area = Parse("AREA ECHO \"Echo\" ME " + Path("missing/echo"));
  EXPECT_EQ(Run([&] { area->OpenBase(); }), 1);
  EXPECT_EQ(
      err(),
      FatalReport(
          MessageText(kMsgMessageAreaHeading, "ECHO"),
          MessageText(kMsgCannotOpenBase,
                      Params({Path("missing/echo"),
                              BaseError::FromFileError(platform::kErrorNotFound).ToString()}))));

  // A base whose header cannot be repaired (frame header size 0) cannot be
  // acquired: reported, and the area stays closed.
  dir().Write("damaged.sqd", std::string(300, '\0'));
  dir().Write("damaged.sqi", "");
  area = Parse("AREA DAMAGED \"Damaged\" ME " + Path("damaged"));
  bool opened = true;
  // Run gives 0 here: unlike the two cases above, a damaged base is reported without being fatal.
  EXPECT_EQ(Run([&] { opened = area->OpenBase(); }), 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(area->base, nullptr);
  EXPECT_EQ(area->open_count, 0);
  EXPECT_EQ(err(),
            Report(MessageText(kMsgMessageBaseOfArea, "DAMAGED"),
                   MessageText(kMsgCannotOpenBase,
                               Params({Path("damaged"),
                                       BaseError(BaseError::kSquishBadFrameHeaderSize).ToString()}))));
}

TEST_F(AreaTest, NewMessagesCarryTheAreasIdentity) {
  std::unique_ptr<Area> own = Parse("AREADEF NET \"Net\" * NET FTS1 /n 2:5/6.7 (PVT) \"\"");
  std::unique_ptr<Area> echo = Parse("AREA ECHO \"Echo\" ME /e HLD");
  // New messages take the area's own address when it has one, otherwise the main address, and the
  // Local attribute plus the area's default attributes.
  std::unique_ptr<Message> message = own->NewMessage();
  EXPECT_EQ(message->orig_addr, Address("2:5/6.7"));
  EXPECT_EQ(message->attr, kAttrLocal | kAttrPrivate);
  message = echo->NewMessage();
  EXPECT_EQ(message->orig_addr, Address("2:123/4"));
  EXPECT_EQ(message->attr, kAttrLocal | kAttrHold);

  Message original;
  original.from = "Joe";
  original.subject = "Question";
  original.orig_addr = Address("1:2/3");
  std::unique_ptr<Message> reply = own->NewReply(original);
  EXPECT_EQ(reply->to, "Joe");
  EXPECT_EQ(reply->dest_addr, Address("1:2/3"));
  EXPECT_EQ(reply->orig_addr, Address("2:5/6.7"));
  EXPECT_EQ(reply->attr, kAttrLocal | kAttrPrivate);
  reply = echo->NewReply(original);
  // An echo reply gets no destination address, while a net reply is addressed to the original
  // sender.
  EXPECT_EQ(reply->dest_addr, FidoAddress{});
  EXPECT_EQ(reply->orig_addr, Address("2:123/4"));
}

TEST_F(AreaTest, FinishMessageAddsTheOriginLine) {
  std::unique_ptr<Area> area = Parse("AREADEF ECHO \"Echo\" * ECHO FTS1 /e . () \"My BBS\"");
  Message message;
  message.lines = {"Hello\r"};
  message.kludges = {"AREA:ECHO"};
  area->FinishMessage(message);
  EXPECT_EQ(message.lines,
            (std::vector<std::string>{"Hello\r", "\r * Origin: My BBS (2:123/4)\r"}));
  EXPECT_EQ(message.from, kProgramId);
  EXPECT_EQ(message.kludges, std::vector<std::string>{"AREA:ECHO"});

  // A quoted origin line in the body counts: no second one.
  message.lines = {"> * Origin: Elsewhere (1:1/1)\r", "Reply\r"};
  message.from = "Joe";
  area->FinishMessage(message);
  EXPECT_EQ(message.lines.size(), 2u);
  // An origin line already present, even quoted, suppresses a second one, and a sender already set
  // is kept.
  EXPECT_EQ(message.from, "Joe");

  // Without an origin, nothing is added.
  std::unique_ptr<Area> plain = Parse("AREA LOCAL \"Local\" FL /l");
  message.lines = {"Hello\r"};
  plain->FinishMessage(message);
  EXPECT_EQ(message.lines.size(), 1u);
}

TEST_F(AreaTest, FinishMessageInNetmailDropsTheAreaKludge) {
  std::unique_ptr<Area> area = Parse("AREA NET \"Net\" FN /n");
  Message message;
  message.kludges = {"AREA:ECHO", "MSGID: 1:2/3 12345678"};
  area->FinishMessage(message);
  // Only the AREA kludge is dropped; the others stay in order.
  EXPECT_EQ(message.kludges, std::vector<std::string>{"MSGID: 1:2/3 12345678"});
}

TEST_F(AreaTest, FinishMessageInANewsAreaAddsTheHeaderKludges) {
  g.settings.internet_address = "gate@example.org";
  g.program_id = "Morvex 09";  // the identifier the Message-ID starts with
  InitMsgIdSerial();
  std::unique_ptr<Area> area = Parse("AREADEF alt.test \"Test\" * NEWS SQUISH /a . () \"\"");
  Message message;
  message.from = "Joe Sysop";
  message.date_written = MessageDate{5, 3, 1996, 9, 7, 0};
  area->FinishMessage(message);
  ASSERT_EQ(message.kludges.size(), 3u);
  EXPECT_EQ(message.GetKludge("From:"), "gate@example.org (Joe Sysop)");
  EXPECT_EQ(message.GetKludge("Date:"), FormatRfcDate(message.date_written));
  const std::string id = message.GetKludge("Message-ID:");
  // The ID is the program identifier with its blank turned into '_', then eight hex digits of
  // serial, then the internet address.
  EXPECT_TRUE(std::regex_match(id, std::regex("<Morvex_09\\.[0-9a-f]{8}\\.gate@example\\.org>")))
      << id;
  // A second message gets the next serial; kludges already there stay.
  Message second;
  second.kludges = {"From: joe@example.com", "Message-ID: <1@example.com>"};
  area->FinishMessage(second);
  EXPECT_EQ(second.GetKludge("From:"), "joe@example.com");
  EXPECT_EQ(second.GetKludge("Message-ID:"), "<1@example.com>");
  // The missing Date kludge is still added while the two present ones are kept.
  EXPECT_EQ(second.GetKludge("Date:"), FormatRfcDate(second.date_written));
  Message third;
  area->FinishMessage(third);
  const std::string next = third.GetKludge("Message-ID:");
  // Offset 11 skips '<', the nine characters "Morvex_09" and the '.'; third is exactly one above
  // the first, so second, which kept its own ID, used no serial.
  EXPECT_EQ(std::stoul(next.substr(11, 8), nullptr, 16),
            std::stoul(id.substr(11, 8), nullptr, 16) + 1)
      << id << " " << next;
  // With no sender set, the program identifier stands in the From kludge.
  EXPECT_EQ(third.GetKludge("From:"), "gate@example.org (Morvex 09)");
}

}  // namespace
}  // namespace morvex
