/*
 * Feeds header lines and body lines into ArticleBuilder and checks the Message that Finish
 * returns. Kept header fields become kludges, with a later field of the same name, in any letter
 * case, replacing the earlier one. Folded lines are joined, values are cut and control bytes are
 * blanked, and a CHRS kludge comes last. Lines that are no field and fields named like FidoNet
 * control lines are dropped, so ApplyAddressKludges finds no address in them. Body lines are
 * stored in pieces of at most 254 characters with a CR closing each whole line, and the declared
 * charset and transfer encoding decide how text is decoded and labelled.
 */
#include "soup/article_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/run_state_guard.h"
#include "testutil/run_morvex.h"

namespace morvex {
namespace {

using morvex::testing::InstallLanguageFilesInto;
using morvex::testing::RunStateGuard;

class ArticleBuilderTest : public ::testing::Test {
 protected:
  ArticleBuilderTest() {
    // The language files and program_dir both point at the guard's working directory, so the
    // MessageText calls in the expectations read the English texts.
    InstallLanguageFilesInto(guard_.cwd.path());
    g.program_dir = guard_.cwd.path();
    g.settings.language = kEnglish;
  }

  // The message built from header lines and whole body lines.
  static std::unique_ptr<Message> Build(const std::vector<std::string>& headers,
                                        const std::vector<std::string>& body = {}) {
    ArticleBuilder builder(std::make_unique<Message>());
    for (const std::string& line : headers) builder.AddHeaderLine(line);
    // Each body line is passed with true, marking it complete, so each one becomes its own
    // CR-terminated paragraph.
    for (const std::string& line : body) builder.AddBodyPiece(line, true);
    return builder.Finish();
  }

  RunStateGuard guard_;
};

TEST_F(ArticleBuilderTest, HeaderFieldsBecomeKludgesAndTheLastOfANameWins) {
  std::unique_ptr<Message> msg = Build({
      "Path: news.example.net!not-for-mail",
      "Received: from one",
      "Subject:  Hello  world ",
      "RECEIVED: from two",
      "\tby mail.example.com; Tue, 5 Mar 1996",
      "NoValue:",
      "Keywords:\tsoup offline",
      "X-Tight:value",
  });
  // Each kludge gets exactly one blank after the colon. Leading blanks of the value go and
  // trailing ones stay, and the subject field is trimmed at both ends. A tab continuation is
  // joined with its tab. Only the later RECEIVED survives, at its own place in the order.
  EXPECT_EQ(msg->kludges, (std::vector<std::string>{
                              "Subject: Hello  world ",
                              "RECEIVED: from two\tby mail.example.com; Tue, 5 Mar 1996",
                              "NoValue: ",
                              "Keywords: soup offline",
                              "X-Tight: value",
                              "CHRS: LATIN-1 2",
                          }));
  EXPECT_EQ(msg->subject, "Hello  world");
  // No attribute bits are set for an imported article.
  EXPECT_EQ(msg->attr, 0u);
}

// A stranger writes the header: nothing in it may become a FidoNet control
// line, which would set where a message comes from, goes to or is answered.
TEST_F(ArticleBuilderTest, OnlyInternetHeaderFieldsAreStored) {
  struct Case {
    std::vector<std::string> headers;
    std::vector<std::string> kludges;  // before the CHRS kludge
  };
  // Each case lists the header lines given and the kludges expected from them.
  const std::vector<Case> cases = {
      // Lines whose first word is no field name, and their continuations.
      {{"INTL 1:2/3 1:2/3", "REPLYTO 1:2/3 Mallory", " 1:2/3", "FMPT 5", "TOPT 7",
        "Via 1:2/3 @20240101", "From mallory Tue Mar  5", "Subject : spaced", ": no name",
        "X-\x81ml\x84ut: x", "X-Ok: yes"},
       {"X-Ok: yes"}},
      // Fields named like FidoNet control lines, in any case.
      {{"MSGID: 2:320/99 1", "REPLY: 2:320/99 2", "PID: Evil 1", "CHRS: CP866 2", "CHARSET: x",
        "TZUTC: 0100", "AREA: NETMAIL", "Msgid: 3:3/3 3", "intl: 1:2/3 1:2/3", "SEEN-BY: 1/2",
        "TID: x", "X-Ok: yes"},
       {"X-Ok: yes"}},
      // A continuation line continues only the field before it.
      {{" orphan", "X-Dropped yes", "\tcontinued", "Subject: a", " b"}, {"Subject: a b"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Message> msg = Build(c.headers);
    std::vector<std::string> expected = c.kludges;
    // No Content-Type is given in these cases, so the builder appends LATIN-1, the same label the
    // base64 case below gets.
    expected.push_back("CHRS: LATIN-1 2");
    EXPECT_EQ(msg->kludges, expected) << c.headers.front();
    // Applying the stored kludges must leave both addresses at their defaults, proving that
    // nothing kept carried a FidoNet address.
    msg->ApplyAddressKludges();
    EXPECT_EQ(msg->orig_addr, FidoAddress{}) << c.headers.front();
    EXPECT_EQ(msg->dest_addr, FidoAddress{}) << c.headers.front();
  }
}

TEST_F(ArticleBuilderTest, FoldedFieldsAreUnfoldedUpToTheValueLimit) {
  // Continuation lines are joined with their leading blanks and tabs kept. The whole "To: " kludge
  // line stops at 255 characters, so the value is 251 characters: 200 't', the blank and 50 'u',
  // and " more" is lost.
  std::unique_ptr<Message> msg = Build({"Subject: A folded", "  subject", "\tline",
                                        "To: " + std::string(200, 't'), " " + std::string(100, 'u'),
                                        " more"});
  EXPECT_EQ(msg->subject, "A folded  subject\tline");
  EXPECT_EQ(msg->GetKludge("Subject:"), "A folded  subject\tline");
  EXPECT_EQ(msg->to, std::string(200, 't') + " " + std::string(50, 'u'));
}

TEST_F(ArticleBuilderTest, HeaderValuesAreCutAt255AndLosePoisonBytes) {
  std::string subject = "Subject: A";
  // The 0x01 and NUL bytes are each replaced by a blank in the stored value.
  subject += '\x01';
  subject += "INTL 1:2/3 4:5/6";
  subject += '\0';
  subject += "tail";
  std::unique_ptr<Message> msg =
      Build({subject, "X-Long: " + std::string(100000, 'x'), std::string(300, 'N') + ": value"});
  EXPECT_EQ(msg->subject, "A INTL 1:2/3 4:5/6 tail");
  // The field whose name is 300 characters long is dropped, leaving Subject, X-Long and the CHRS
  // kludge.
  ASSERT_EQ(msg->kludges.size(), 3u);
  // The 255-character limit covers the whole kludge line: 8 characters of "X-Long: " plus 247 of
  // value.
  EXPECT_EQ(msg->kludges[1], "X-Long: " + std::string(247, 'x'));
  for (const std::string& kludge : msg->kludges) {
    EXPECT_EQ(kludge.find('\x01'), std::string::npos);
    EXPECT_EQ(kludge.find('\0'), std::string::npos);
  }
}

TEST_F(ArticleBuilderTest, BodyLinesAreParagraphsIn254CharacterPieces) {
  const std::string line600(600, 'a');
  std::unique_ptr<Message> msg =
      Build({"Subject: x"}, {line600, "", "short", std::string(254, 'b')});
  // 600 characters give 254 + 254 + 92, and only the last piece gets the CR. An empty line gives a
  // lone CR, and a line of exactly 254 characters stays in one piece with the CR added after it.
  EXPECT_EQ(msg->lines, (std::vector<std::string>{
                            std::string(254, 'a'),
                            std::string(254, 'a'),
                            std::string(92, 'a') + "\r",
                            "\r",
                            "short\r",
                            std::string(254, 'b') + "\r",
                        }));
}

TEST_F(ArticleBuilderTest, ALineGivenInPiecesIsCutAsAWhole) {
  ArticleBuilder builder(std::make_unique<Message>());
  std::string piece(16384, 'c');
  // The NUL at offset 5 and the 0x01 at offset 700 must come out as blanks even though the line
  // arrives in pieces.
  piece[5] = '\0';
  piece[700] = '\x01';
  // Pieces given with false continue the same line, so the 254-character cutting runs over the
  // joined 100,000 characters and not over each 16,384-character piece.
  for (int i = 0; i < 6; ++i) builder.AddBodyPiece(piece, false);
  builder.AddBodyPiece(std::string(1696, 'c'), true);  // 100,000 characters in all
  std::unique_ptr<Message> msg = builder.Finish();
  ASSERT_EQ(msg->lines.size(), 394u);  // 393 pieces of 254, then 178 and the CR
  std::string joined;
  for (size_t i = 0; i + 1 < msg->lines.size(); ++i) {
    EXPECT_EQ(msg->lines[i].size(), 254u);
    joined += msg->lines[i];
  }
  EXPECT_EQ(msg->lines.back(), std::string(178, 'c') + "\r");
  EXPECT_EQ(joined.substr(0, 9), "ccccc ccc");
  EXPECT_EQ(joined[700], ' ');
  EXPECT_EQ(joined.find('\x01'), std::string::npos);
}

TEST_F(ArticleBuilderTest, SenderAddresseeAndSubject) {
  struct Case {
    std::vector<std::string> headers;
    std::string from;
    std::string to;
  };
  // The sender comes from From first, then Reply-To, then Sender, then a text naming the posting
  // host, and an unknown-sender text if none of these is present. Without a To field the addressee
  // is the "All" text.
  const std::vector<Case> cases = {
      {{"From: Jane Doe <jane@example.com>", "Reply-To: r@x", "To: bob@example.org"},
       "Jane Doe <jane@example.com>",
       "bob@example.org"},
      {{"Sender: s@x", "Reply-To: r@x"}, "r@x", MessageText(kMsgArticleAddresseeAll)},
      {{"Sender: s@x"}, "s@x", MessageText(kMsgArticleAddresseeAll)},
      {{"NNTP-Posting-Host: dial12.example.net"},
       MessageText(kMsgUnknownSender, "dial12.example.net"),
       MessageText(kMsgArticleAddresseeAll)},
      {{}, MessageText(kMsgUnknownSender), MessageText(kMsgArticleAddresseeAll)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Message> msg = Build(c.headers);
    EXPECT_EQ(msg->from, c.from);
    EXPECT_EQ(msg->to, c.to);
  }
  EXPECT_EQ(MessageText(kMsgArticleAddresseeAll), "All");
}

TEST_F(ArticleBuilderTest, MessageIdGivesAnMsgIdAndTheDateIsTakenAsWritten) {
  std::unique_ptr<Message> msg = Build({
      "Message-ID: <4hh1ab$1q2@news.example.net>",
      "Date: Tue, 5 Mar 1996 09:07:00 GMT",
  });
  const std::string msgid = msg->GetKludge("MSGID:");
  // 38 characters: the 29-character Message-ID, a blank, and 8 lower-case hex digits, which the
  // next two checks take apart.
  ASSERT_EQ(msgid.size(), 38u) << msgid;
  EXPECT_EQ(msgid.substr(0, msgid.size() - 9), "<4hh1ab$1q2@news.example.net>");
  EXPECT_EQ(msgid.find_first_not_of("0123456789abcdef", msgid.size() - 8), std::string::npos);
  EXPECT_EQ(msg->date_written, (MessageDate{5, 3, 1996, 9, 7, 0}));
  // The arrival date is filled in by the builder and is not left at its default.
  EXPECT_NE(msg->date_arrived, MessageDate{});
  // Read again, the MSGID gives no FidoNet address.
  msg->ApplyAddressKludges();
  EXPECT_EQ(msg->orig_addr, FidoAddress{});
}

// The character set the header declares labels the message, and a text body
// is stored decoded.
TEST_F(ArticleBuilderTest, TheDeclaredCharsetLabelsAndTheBodyIsDecoded) {
  struct Case {
    std::string name;
    std::vector<std::string> headers;
    std::vector<std::string> body;
    std::string chrs;
    std::string subject;
    std::vector<std::string> lines;
    std::string transfer_encoding;  // the kludge afterwards
  };
  // Each case gives the expected CHRS label, subject, stored body lines and
  // Content-Transfer-Encoding kludge. The kludge becomes 8bit once a body has been decoded, keeps
  // base64 for multipart bodies, and is empty when the header gave none.
  const std::vector<Case> cases = {
      {"UTF-8 quoted-printable",
       {"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=",
        "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: quoted-printable"},
       {"Sch=C3=B6ne Gr=C3=BC=", "=C3=9Fe", "=3D done"},
       "UTF-8 4",
       "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",
       {"Sch\xC3\xB6ne Gr\xC3\xBC\xC3\x9F" "e\r", "= done\r"},
       "8bit"},
      {"base64 without a Content-Type",
       {"Subject: plain", "Content-Transfer-Encoding: BASE64"},
       {"bGluZSBvbmUNCmxpbmUgdHdvCg=="},
       "LATIN-1 2",
       "plain",
       {"line one\r", "line two\r"},
       "8bit"},
      {"KOI8-R, an encoded word in UTF-8",
       {"Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=", "Content-Type: text/plain; charset=koi8-r"},
       {"\xF0\xD2\xC9\xD7\xC5\xD4"},
       "KOI8-R 2",
       "\xF0\xD2\xC9\xD7\xC5\xD4",
       {"\xF0\xD2\xC9\xD7\xC5\xD4\r"},
       ""},
      // Latin-1 cannot hold the euro sign: the subject stays as it came.
      {"an encoded word the body's charset cannot hold",
       {"Subject: =?UTF-8?Q?5_=E2=82=AC?=", "Content-Type: text/plain; charset=ISO-8859-1"},
       {"caf\xE9"},
       "LATIN-1 2",
       "=?UTF-8?Q?5_=E2=82=AC?=",
       {"caf\xE9\r"},
       ""},
      {"multipart stays as it came",
       {"Subject: parts", "Content-Type: multipart/mixed; boundary=b",
        "Content-Transfer-Encoding: base64"},
       {"--b", "aGk="},
       "LATIN-1 2",
       "parts",
       {"--b\r", "aGk=\r"},
       "base64"},
      {"a charset without a FidoNet name becomes UTF-8",
       {"Subject: x", "Content-Type: text/plain; charset=ISO-8859-7"},
       {"\xE1\xE2"},
       "UTF-8 4",
       "x",
       {"\xCE\xB1\xCE\xB2\r"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Message> msg = Build(c.headers, c.body);
    EXPECT_EQ(msg->GetKludge("CHRS:"), c.chrs);
    EXPECT_EQ(msg->subject, c.subject);
    EXPECT_EQ(msg->lines, c.lines);
    EXPECT_EQ(msg->GetKludge("Content-Transfer-Encoding:"), c.transfer_encoding);
  }
  // Decoded bytes that would cut or mark a line are blanked like any other.
  std::unique_ptr<Message> msg = Build({"Content-Transfer-Encoding: quoted-printable",
                                        "From: =?UTF-8?Q?a=00b=01c?= <a@x>"},
                                       {"x=00y=01z"});
  EXPECT_EQ(msg->lines, std::vector<std::string>{"x y z\r"});
  EXPECT_EQ(msg->from, "a b c <a@x>");
}

}  // namespace
}  // namespace morvex
