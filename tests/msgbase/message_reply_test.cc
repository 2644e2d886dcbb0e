/*
 * Checks MakeReply, which builds a local answer to a source message. It keeps the subject, leaves
 * the sender and origin empty, and turns MSGID into REPLY. The recipient and addresses come from
 * REPLYTO and REPLYADDR kludges or from Internet header lines kept as kludges.
 */
#include "msgbase/message_reply.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvex {
namespace {

using Lines = std::vector<std::string>;

TEST(MakeReplyTest, FidoAndGatewayAddressing) {
  Message source;
  source.from = "Jean Dupont";
  source.subject = "Question";
  source.orig_addr = {2, 320, 100, 0};
  source.kludges = {"MSGID: 2:320/100 0000abcd", "REPLYADDR jd@example.fr", "REPLYTO 2:320/1 UUCP"};
  // "REPLYTO 2:320/1 UUCP" gives recipient UUCP and destination 2:320/1 in place of the source's
  // origin. REPLYADDR becomes a "To:" line and an empty line at the top of the body.
  std::unique_ptr<Message> reply = MakeReply(source);
  EXPECT_EQ(reply->attr, kAttrLocal);
  EXPECT_EQ(reply->to, "UUCP");
  EXPECT_EQ(reply->subject, "Question");
  EXPECT_EQ(reply->from, "");
  EXPECT_EQ(reply->orig_addr, FidoAddress());
  EXPECT_EQ(reply->dest_addr, (FidoAddress{2, 320, 1, 0}));
  EXPECT_EQ(reply->kludges, (Lines{"REPLY: 2:320/100 0000abcd"}));
  EXPECT_EQ(reply->lines, (Lines{"To: jd@example.fr\r\r"}));
}

TEST(MakeReplyTest, InternetHeaders) {
  struct Case {
    Lines source;
    Lines reply;
  } cases[] = {
      {{"Reply-To: a@b.c", "From: d@e.f", "Message-ID: <1@x>", "Newsgroups: a.b",
        "Followup-To: c.d"},
       {"To: a@b.c", "References: <1@x>", "Newsgroups: c.d"}},
      {{"Reply-To: nobody", "From: d@e.f", "Newsgroups: a.b"}, {"To: d@e.f", "Newsgroups: a.b"}},
      {{"Sender: s@t.u"}, {"To: s@t.u"}},
      {{"REPLYTO 2:3/4"}, {}},
  };
  // A Reply-To holding an address wins over From, while "nobody" falls back to From. Sender serves
  // when nothing else is given. Followup-To replaces Newsgroups, and Message-ID becomes
  // References.
  for (const Case& c : cases) {
    Message source;
    source.from = "Name";
    source.kludges = c.source;
    std::unique_ptr<Message> reply = MakeReply(source);
    EXPECT_EQ(reply->kludges, c.reply) << c.source[0];
  }
  Message source;
  source.from = "Name";
  source.kludges = {"REPLYTO 2:3/4"};
  // A REPLYTO with an address but no name leaves the recipient empty.
  EXPECT_EQ(MakeReply(source)->to, "");
}

}  // namespace
}  // namespace morvex
