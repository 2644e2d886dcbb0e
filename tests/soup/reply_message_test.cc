/*
 * Checks FormatReplyMessage, which writes a stored Message as the header and body of an outgoing
 * news article or mail, along with WriteHeaderLine and GeneratedMessageId. Header fields held as
 * kludges take the place of the values built from the message's from, to, subject and date.
 * Newsgroups and a generated Message-ID appear only for news. Texts are converted to UTF-8 from
 * the charset that a kludge names, and header texts that are not ASCII become encoded words. The
 * fixture sets TZ to UTC and fills in the gateway address and organization that the expected
 * headers use.
 */
#include "soup/reply_message.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "msgbase/message_reply.h"
#include "soup/article_builder.h"

namespace morvex {
namespace {

using morvex::testing::RunStateGuard;

class ReplyMessageTest : public ::testing::Test {
 protected:
  ReplyMessageTest() {
    guard_.SetEnv("TZ", "UTC");
    g.settings.internet_address = "gate@bbs.example.org";
    g.settings.soup_organization = "The Example BBS";
  }

  static std::string Format(const Message& msg, bool news = true) {
    std::string out;
    FormatReplyMessage(msg, "news.test", news, &out);
    return out;
  }

  // The "<Morvex_09.SERIAL..." identifiers with their serial as "########".
  static std::string WithoutSerial(std::string id) {
    const std::string start = "<Morvex_09.";
    // The 8 characters after the prefix are masked, so identifiers that differ only in serial
    // compare equal. Shorter or foreign identifiers are returned unchanged.
    if (id.starts_with(start) && id.size() > start.size() + 8) {
      id.replace(start.size(), 8, "########");
    }
    return id;
  }

  RunStateGuard guard_;
};

TEST_F(ReplyMessageTest, LocalNewsMessage) {
  Message msg;
  msg.from = "John Smith";
  msg.to = "All";
  msg.subject = "Test";
  msg.date_written = {5, 3, 1996, 9, 7, 0};
  msg.kludges = {"MSGID: 2:320/100 1a2b3c4d", "PID: Morvex 09"};
  msg.lines = {"abc\r", "def\r"};
  // From puts the gateway address first and the local name in parentheses. The MSGID kludge
  // becomes the Message-ID, the PID kludge is not written, and each CR line end becomes LF.
  EXPECT_EQ(Format(msg),
            "From: gate@bbs.example.org (John Smith)\n"
            "To: All\n"
            "Newsgroups: news.test\n"
            "Subject: Test\n"
            "Date: 05 Mar 1996 09:07:00 +0000\n"
            "Message-ID: <2_320/100_0_1a2b3c4d@fidonet.org>\n"
            "Organization: The Example BBS\n"
            "MIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=UTF-8\n"
            "Content-Transfer-Encoding: 8bit\n"
            "\n"
            "abc\n"
            "def\n");
}

TEST_F(ReplyMessageTest, KludgesComeFirstAndInTheirOrder) {
  Message msg;
  msg.from = "Local Name";
  msg.to = "Local To";
  msg.subject = "Local subject";
  msg.kludges = {"Content-Transfer-Encoding: 8bit",
                 "Content-Type: text/plain; charset=utf-8; format=flowed",
                 "MIME-Version: 1.0",
                 "X-Newsreader: Yarn",
                 "Message-ID: <m@x>",
                 "Date: Tue, 5 Mar 1996 09:07:00 GMT",
                 "Subject: Kludge subject",
                 "Newsgroups: a.b,c.d",
                 "Sender: s@x",
                 "X-To: xto@x",
                 "From: k@x (K)"};
  // "one " has no CR, so it joins the next piece into one output line. A piece starting with 0x01
  // is written as body text.
  msg.lines = {"one ", "line\r", "\r", "\x01PATH: 2:320/100\r"};
  const std::string head =
      "From: k@x (K)\n"
      "To: xto@x\n"
      "Sender: s@x\n";
  const std::string tail =
      "Subject: Kludge subject\n"
      "Date: Tue, 5 Mar 1996 09:07:00 GMT\n"
      "Message-ID: <m@x>\n"
      "X-Newsreader: Yarn\n"
      "Organization: The Example BBS\n"
      "MIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=utf-8; format=flowed\n"
      "Content-Transfer-Encoding: 8bit\n"
      "\n"
      "one line\n"
      "\n"
      "\x01PATH: 2:320/100\n";
  // The Newsgroups kludge is written only in the news form. X-To supplies To, and Organization and
  // the MIME fields follow the kludge-derived fields.
  EXPECT_EQ(Format(msg, true), head + "Newsgroups: a.b,c.d\n" + tail);
  EXPECT_EQ(Format(msg, false), head + tail);
}

TEST_F(ReplyMessageTest, AReplyToAnImportedArticleUsesItsAddressingKludges) {
  ArticleBuilder builder(std::make_unique<Message>());
  for (const char* line : {"From: Jane Doe <jane@example.com>", "Newsgroups: comp.os.os2.misc",
                           "Followup-To: comp.os.os2.apps", "Subject: Which reader?",
                           "Message-ID: <4hh1ab$1q2@news.example.net>"}) {
    builder.AddHeaderLine(line);
  }
  std::unique_ptr<Message> article = builder.Finish();
  // The reply made from the article takes its To from the article's From and its Newsgroups from
  // Followup-To, so the group passed to Format is not used.
  std::unique_ptr<Message> reply = MakeReply(*article);
  reply->from = "John Smith";
  const std::string text = Format(*reply);
  EXPECT_NE(text.find("\nTo: Jane Doe <jane@example.com>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nNewsgroups: comp.os.os2.apps\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("news.test"), std::string::npos) << text;
  EXPECT_NE(text.find("\nSubject: Which reader?\n"), std::string::npos) << text;
}

TEST_F(ReplyMessageTest, SenderWithoutKludge) {
  struct Case {
    std::string internet_address;
    std::string from;
    std::string header;
  };
  // With an empty local name the program identifier fills the parentheses. Without a gateway
  // address the local name is written alone.
  const std::vector<Case> cases = {
      {"gate@bbs.example.org", "", std::string("From: gate@bbs.example.org (") + kProgramId + ")\n"},
      {"", "John Smith", "From: John Smith\n"},
      {"", "", std::string("From: (") + kProgramId + ")\n"},
  };
  for (const Case& c : cases) {
    g.settings.internet_address = c.internet_address;
    Message msg;
    msg.from = c.from;
    EXPECT_EQ(Format(msg, false).substr(0, c.header.size()), c.header) << c.from;
  }
}

TEST_F(ReplyMessageTest, WriteHeaderLineBlanksControlBytes) {
  std::string out;
  WriteHeaderLine("Subject:", "", &out);
  EXPECT_EQ(out, "");
  // CR, LF, 0x01 and tab each become one blank, so "\r\n" gives two blanks. 0x7f and bytes above
  // 0x7f are kept, and an empty value writes nothing at all.
  WriteHeaderLine("Subject:", "Hi\r\nBcc: victim@example.com\x01\t\x7f\xe9", &out);
  EXPECT_EQ(out, "Subject: Hi  Bcc: victim@example.com  \x7f\xe9\n");
}

// A reply written in code page 850 goes out in UTF-8, declared so, with its
// header texts as encoded words; the charset of a CHRS kludge is used.
TEST_F(ReplyMessageTest, TextsAreExportedInUtf8) {
  Message msg;
  msg.from = "J\x94rg M\x81ller";  // "Jörg Müller" in code page 850
  msg.to = "All";
  msg.subject = "Re: K\x84se";
  msg.date_written = {5, 3, 1996, 9, 7, 0};
  msg.kludges = {"MSGID: 2:320/100 1a2b3c4d", "Content-Type: text/plain; charset=IBM850"};
  msg.lines = {"Gr\x81\xE1" "e\r"};
  // The output always declares UTF-8, whatever charset the Content-Type kludge named.
  EXPECT_EQ(Format(msg),
            "From: gate@bbs.example.org (=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?=)\n"
            "To: All\n"
            "Newsgroups: news.test\n"
            "Subject: Re: =?UTF-8?Q?K=C3=A4se?=\n"
            "Date: 05 Mar 1996 09:07:00 +0000\n"
            "Message-ID: <2_320/100_0_1a2b3c4d@fidonet.org>\n"
            "Organization: The Example BBS\n"
            "MIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=UTF-8\n"
            "Content-Transfer-Encoding: 8bit\n"
            "\n"
            "Gr\xC3\xBC\xC3\x9F" "e\n");

  struct Case {
    std::string chrs;
    std::string body;  // in that charset
  };
  // Both a CHRS kludge and a CHARSET kludge name the body's charset, and each body must come out
  // as the UTF-8 text at the same index below.
  const std::vector<Case> cases = {
      {"CHRS: LATIN-1 2", "Gr\xFC\xDF" "e"},
      {"CHRS: CP866 2", "\x8F\xE0\xA8\xA2\xA5\xE2"},
      {"CHRS: UTF-8 4", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"CHARSET: CP437", "Gr\x81\xE1" "e"},
  };
  const std::vector<std::string> utf8 = {"Gr\xC3\xBC\xC3\x9F" "e",
                                         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                         "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Message other;
    other.kludges = {cases[i].chrs};
    other.lines = {cases[i].body + "\r"};
    EXPECT_TRUE(Format(other).ends_with("\n\n" + utf8[i] + "\n")) << cases[i].chrs;
  }
}

TEST_F(ReplyMessageTest, GeneratedMessageIds) {
  g.program_id = "Morvex 09";  // the identifier the Message-IDs start with
  struct Case {
    std::string domain;
    std::string msgid;
    std::string expected;
  };
  // An address MSGID gives zone_net/node_point_serial, with point 0 when absent. A network name in
  // the MSGID replaces the domain, as @othernet gives othernet.org, and an empty domain falls back
  // to fidonet.org. Blanks and angle brackets become '_'. Without an address the program
  // identifier, a serial and the gateway address are used.
  const std::vector<Case> cases = {
      {"fidonet.org", "2:320/100 1a2b3c4d", "<2_320/100_0_1a2b3c4d@fidonet.org>"},
      {"fidonet.org", "2:320/100.5@fidonet 0000abcd", "<2_320/100_5_0000abcd@fidonet.org>"},
      {"fidonet.org", "1:2/3@othernet 12345678", "<1_2/3_0_12345678@othernet.org>"},
      {"ftn.example.net", "2:320/100 1a2b3c4d", "<2_320/100_0_1a2b3c4d@ftn.example.net>"},
      {"", "2:320/100 1a2b3c4d", "<2_320/100_0_1a2b3c4d@fidonet.org>"},
      {"fidonet.org", "2:320/100@fido<net> 1a 2b", "<2_320/100_0_1a_2b@fido_net_.org>"},
      {"localnet", "2:320/100 1", "<2_320/100_0_1@localnet>"},
      {"fidonet.org", "2:2/2.2 ab", "<2_2/2_2_ab@fidonet.org>"},
      // No FidoNet address in the MSGID: the program's own identifier.
      {"fidonet.org", "<abc@example.com> 12345678", "<Morvex_09.########.gate@bbs.example.org>"},
      {"fidonet.org", "", "<Morvex_09.########.gate@bbs.example.org>"},
  };
  for (const Case& c : cases) {
    g.settings.soup_msgid_domain = c.domain;
    Message msg;
    if (!c.msgid.empty()) msg.kludges.push_back("MSGID: " + c.msgid);
    EXPECT_EQ(WithoutSerial(GeneratedMessageId(msg)), c.expected) << c.msgid;
  }
  // With the gateway address cleared, the serial is followed by '@' and the domain still set by
  // the last case.
  g.settings.internet_address.clear();
  EXPECT_EQ(WithoutSerial(GeneratedMessageId(Message())), "<Morvex_09.########@fidonet.org>");
  const std::string first = GeneratedMessageId(Message());
  // Consecutive calls must give different identifiers because the serial changes.
  EXPECT_NE(GeneratedMessageId(Message()), first);
}

TEST_F(ReplyMessageTest, MailHasNoGeneratedMessageId) {
  Message msg;
  msg.kludges = {"MSGID: 2:320/100 1a2b3c4d"};
  // Mail gets no Message-ID even when the message carries a MSGID kludge.
  EXPECT_EQ(Format(msg, false).find("Message-ID:"), std::string::npos);
  EXPECT_NE(Format(msg, true).find("Message-ID: <2_320/100_0_1a2b3c4d@fidonet.org>\n"),
            std::string::npos);
}

}  // namespace
}  // namespace morvex
