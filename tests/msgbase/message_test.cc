/*
 * Checks Message: its defaults, and ParseText, which splits raw text into kludges and wrapped body
 * lines. It checks that Recycle lets one object be reused without stale content or growing memory.
 * It also covers the helpers that find, set, prepare and apply kludges. Parsed feeds a whole text
 * to ParseText in one call aimed at lines, the target most rows use.
 */
#include "msgbase/message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "config/globals.h"
#include "support/text.h"
#include "testutil/same_message.h"

namespace morvex {
namespace {

using Lines = std::vector<std::string>;

Message Parsed(const std::string& text) {
  Message msg;
  msg.ParseText(text.data(), text.size(), Message::ParseTarget::kLines);
  return msg;
}

// Only lower bounds are checked on the written date, since the current time differs from run to
// run.
TEST(MessageTest, NewMessageIsLocalAndDatedNow) {
  Message msg;
  EXPECT_EQ(msg.attr, kAttrLocal);
  EXPECT_EQ(msg.orig_addr, FidoAddress());
  EXPECT_EQ(msg.date_arrived, MessageDate());
  EXPECT_GE(msg.date_written.year, 2024);
  EXPECT_GE(msg.date_written.month, 1);
}

// Only control lines and AREA: lines before the first ordinary line become kludges, with ^A and CR
// stripped.
TEST(ParseTextTest, LeadingControlLinesAndAreaLineBecomeKludges) {
  Message msg = Parsed(
      "AREA:FOO\r\x01MSGID: 2:320/100 12345678\rHello\r\x01PATH: 320/100\r"
      "AREA:BAR\r");
  EXPECT_EQ(msg.kludges, (Lines{"AREA:FOO", "MSGID: 2:320/100 12345678"}));
  // Below the first ordinary line control lines stay in the body, and an
  // "AREA:" line is plain text.
  EXPECT_EQ(msg.lines, (Lines{"Hello\r", "\x01PATH: 320/100\r", "AREA:BAR\r"}));
}

// The rules of ParseText, one row each. Kludges are held without ^A and
// CR; ordinary lines keep their CR.
TEST(ParseTextTest, OneRowPerRule) {
  // control300 is 300 bytes, a ^A and 299 letters. At the head its letters split into kludges of
  // 255 and 44. In the body its bytes split into pieces of 254 and 46, the second taking the CR.
  const std::string x100(100, 'x');
  const std::string control300 = "\x01" + std::string(299, 'k');
  // The wrap width is 78. "AREA:" plus 73 x is 78, and 100 x cut hard give 78 and 22. In the break
  // row, 60 a, '-', 10 b and '.' make 72, and adding 10 c and ',' would reach 83, so it breaks
  // after '.'. The 11 characters up to ',' plus 70 d would be 81, so it breaks after ','. 40 a, a
  // blank and 37 b make 78 and wrap after the blank, while 78 y with no break character stay whole
  // with their CR.
  struct Case {
    const char* rule;
    std::string text;
    Lines kludges;
    Lines lines;
  } cases[] = {
      {"leading ^A lines are kludges",
       "\x01PID: X\r\x01MSGID: 1:2/3 4\rBody\r",
       {"PID: X", "MSGID: 1:2/3 4"},
       {"Body\r"}},
      {"an AREA: line among the leading kludges is one",
       "\x01PID: X\rAREA:FOO\r\x01TID: Y\rBody\r",
       {"PID: X", "AREA:FOO", "TID: Y"},
       {"Body\r"}},
      {"below the first ordinary line, AREA: is text and control lines stay with ^A and CR",
       "Body\rAREA:FOO\r\x01PATH: 1\r",
       {},
       {"Body\r", "AREA:FOO\r", "\x01PATH: 1\r"}},
      {"a ^A ends the line before it", "Body\x01Via x\r", {}, {"Body", "\x01Via x\r"}},
      {"a ^A inside a kludge starts the next kludge",
       "\x01"
       "A\x01"
       "B\rBody\r",
       {"A", "B"},
       {"Body\r"}},
      {"an empty kludge is dropped",
       "\x01\r\x01"
       "A\r",
       {"A"},
       {}},
      {"a kludge may end the text without CR", "\x01PID: X", {"PID: X"}, {}},
      {"a kludge is cut at 255 characters; its rest is a kludge too, and the head goes on",
       control300 + "\r\x01MSGID: 1:2/3 1\rBody\r",
       {std::string(255, 'k'), std::string(44, 'k'), "MSGID: 1:2/3 1"},
       {"Body\r"}},
      {"an AREA: line wraps at the width and its rest is a kludge",
       "AREA:" + x100 + "\rBody\r",
       {"AREA:" + std::string(73, 'x'), std::string(27, 'x')},
       {"Body\r"}},
      {"control lines in the body are cut into pieces of 254 bytes, never wrapped",
       "Hi\r" + control300 + "\r",
       {},
       {"Hi\r", control300.substr(0, 254), control300.substr(254) + "\r"}},
      {"a line wraps after the last blank within the width, the blank staying on it",
       std::string(40, 'a') + " " + std::string(37, 'b') + "\r",
       {},
       {std::string(40, 'a') + " ", std::string(37, 'b') + "\r"}},
      {"'-', '.' and ',' break a line as a blank does",
       std::string(60, 'a') + "-" + std::string(10, 'b') + "." + std::string(10, 'c') + "," +
           std::string(70, 'd') + "\r",
       {},
       {std::string(60, 'a') + "-" + std::string(10, 'b') + ".", std::string(10, 'c') + ",",
        std::string(70, 'd') + "\r"}},
      {"a blank just past the width stays on the line it ends",
       std::string(78, 'a') + " b\r",
       {},
       {std::string(78, 'a') + " ", "b\r"}},
      {"without a break character the line is cut hard at the width",
       x100 + "\r",
       {},
       {std::string(78, 'x'), std::string(22, 'x') + "\r"}},
      {"a line of 77 characters stays whole",
       std::string(77, 'y') + "\r",
       {},
       {std::string(77, 'y') + "\r"}},
      {"a line of 78 characters keeps the CR that follows it",
       std::string(78, 'y') + "\r",
       {},
       {std::string(78, 'y') + "\r"}},
      {"line feeds at the start of a line are dropped, CR LF ends a paragraph",
       "one\r\ntwo\r\n\r\n",
       {},
       {"one\r", "two\r", "\r"}},
      {"a line feed inside a line stays", "\n\rmid\nline\r", {}, {"\r", "mid\nline\r"}},
      {"line feeds before and after the kludges are dropped",
       "\n\n\x01PATH: 1\rHi\r\n\n\nthere\r",
       {"PATH: 1"},
       {"Hi\r", "there\r"}},
      {"a text of line feeds only gives nothing", "\n\n\n", {}, {}},
      {"the last line may end without CR", "tail without cr", {}, {"tail without cr"}},
  };
  // Each row parses into a new Message, so the rows cannot affect one another.
  for (const Case& c : cases) {
    Message msg = Parsed(c.text);
    EXPECT_EQ(msg.kludges, c.kludges) << c.rule;
    EXPECT_EQ(msg.lines, c.lines) << c.rule;
  }
}

// With kKludges every line is a kludge, ^A or not. CR is stripped and nothing is wrapped: the
// 106-character plain line stays whole.
TEST(ParseTextTest, KludgeTargetTakesEveryLine) {
  Message msg;
  const std::string text = "CHRS: IBMPC 2\r\x01PID: X\rplain " + std::string(100, 'z') + "\r";
  msg.ParseText(text.data(), text.size(), Message::ParseTarget::kKludges);
  EXPECT_EQ(msg.kludges, (Lines{"CHRS: IBMPC 2", "PID: X", "plain " + std::string(100, 'z')}));
  EXPECT_TRUE(msg.lines.empty());
}

TEST(ParseTextTest, ARecycledMessageParsesAsANewOne) {
  // Few line ends, many break characters and control characters, long
  // stretches without a CR: wraps, cuts, kludge continuations and AREA lines,
  // parsed into one message recycled from round to round, which must give
  // the lines a new message gets with the memory of earlier ones.
  const std::string alphabet = "aaaaaaaaaabbbbbbbbb     -.,\r\n\x01AREA:";
  // A fixed seed makes the texts the same on every run, so a failure repeats at the same round.
  std::mt19937 random(20240601);
  Message recycled;
  for (int round = 0; round < 5000; ++round) {
    // Every tenth round draws a length of up to 1199 bytes, the others up to 299.
    const size_t length = random() % (round % 10 == 0 ? 1200 : 300);
    // A CR or ^A that is drawn is kept only one time in stretch, so with stretch up to 8 some
    // texts run long without line ends.
    const int stretch = 1 + static_cast<int>(random() % 8);
    std::string text;
    while (text.size() < length) {
      const char c = alphabet[random() % alphabet.size()];
      // Line ends and ^A only now and then in some texts.
      if ((c == '\r' || c == '\x01') && random() % stretch != 0) continue;
      text += c;
    }
    // Every seventh text starts with an AREA: line, which tests the AREA: rule at the head.
    if (round % 7 == 0) text.insert(0, "AREA:X\r");
    for (Message::ParseTarget target :
         {Message::ParseTarget::kLines, Message::ParseTarget::kKludges}) {
      // The new message is the reference; the recycled one must give the same kludges and lines
      // for both targets after each Recycle.
      Message fresh;
      fresh.ParseText(text.data(), text.size(), target);
      recycled.Recycle();
      recycled.ParseText(text.data(), text.size(), target);
      ASSERT_EQ(recycled.kludges, fresh.kludges) << round;
      ASSERT_EQ(recycled.lines, fresh.lines) << round;
    }
  }
}

TEST(MessageTest, RecycleLeavesAnEmptyMessageAndCopiesStayIndependent) {
  Message msg;
  msg.attr = kAttrPrivate;
  msg.from = "Joe";
  msg.to = "Ann";
  msg.subject = "Hi";
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {1, 2, 3, 4};
  msg.date_arrived = {.day = 1, .month = 2, .year = 2003};
  msg.kludges = {"MSGID: 2:320/100.5 1"};
  msg.lines = {"Text\r"};
  msg.Recycle();
  // After Recycle the message equals one built from an empty MessageDate, so its dates are cleared
  // as well, not set to now.
  EXPECT_TRUE(testing::SameMessage(msg, Message(MessageDate())));

  const std::string text = "\x01PID: X\rFirst\rSecond\r";
  msg.ParseText(text.data(), text.size(), Message::ParseTarget::kLines);
  // The copy has its own strings: changing its line and parsing msg again leave each other
  // untouched.
  Message copy = msg;
  copy.lines[0] = "Changed\r";
  msg.Recycle();
  msg.ParseText(text.data(), text.size(), Message::ParseTarget::kLines);
  EXPECT_EQ(copy.lines, (Lines{"Changed\r", "Second\r"}));
  EXPECT_EQ(msg.lines, (Lines{"First\r", "Second\r"}));
  EXPECT_EQ(msg.kludges, Lines{"PID: X"});
}

TEST(MessageTest, RecyclingKeepsTheLinesOfOneMessageAtMost) {
  // A scan that adds kludges to every message it reads (a COPYTO adds AREA:
  // and CHRS:) must not pile up the added strings from message to message.
  const std::string text = "\x01MSGID: 1:2/3 4\rFirst\rSecond\r";
  const std::string long_value(200, 'x');
  Message msg;
  for (int round = 0; round < 1000; ++round) {
    msg.Recycle();
    msg.ParseText(text.data(), text.size(), Message::ParseTarget::kLines);
    msg.SetKludge("AREA:", long_value);
    msg.SetKludge("CHRS:", long_value);
  }
  msg.Recycle();
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "Line\r";
  msg.ParseText(many.data(), many.size(), Message::ParseTarget::kLines);
  // Only a line that took the memory of a recycled long kludge has room for
  // another one; one message held five lines.
  const auto roomy =
      std::count_if(msg.lines.begin(), msg.lines.end(),
                    [&](const std::string& line) { return line.capacity() >= long_value.size(); });
  // Each round adds two 200-character kludges, AREA: and CHRS:. The bound of 5 is the three
  // kludges and two lines of one message. If strings from the 1000 rounds piled up, far more of
  // the 5000 short lines would have that room.
  EXPECT_LE(roomy, 5);
}

TEST(KludgeTest, FindGetDeleteSet) {
  Message msg;
  msg.kludges = {"TOPT 5", "to: someone@example.org", "MSGID: 1:2/3 aaaaaaaa", "PID: X",
                 "MSGID: 1:2/3 bbbbbbbb"};
  int index = -1;
  // FindKludge matches the start of a kludge without regard to case and reports its index. "PID:
  // XY" does not match the shorter "PID: X".
  ASSERT_TRUE(msg.FindKludge("To:", &index));
  EXPECT_EQ(index, 1);
  // GetKludge returns the text after the prefix and its blank, or "" when no kludge matches.
  EXPECT_EQ(msg.GetKludge("TO:"), "someone@example.org");
  EXPECT_EQ(msg.GetKludge("Newsgroups:"), "");
  EXPECT_FALSE(msg.FindKludge("PID: XY"));

  // SetKludge removes the first match and appends prefix and value at the end, putting a blank
  // after a colon and none after "INTL ". DeleteKludge also removes only the first match, so the
  // new MSGID remains.
  msg.SetKludge("MSGID:", "2:320/100 12345678");
  EXPECT_EQ(msg.kludges, (Lines{"TOPT 5", "to: someone@example.org", "PID: X",
                                "MSGID: 1:2/3 bbbbbbbb", "MSGID: 2:320/100 12345678"}));
  msg.SetKludge("INTL ", "1:2/3 4:5/6");
  EXPECT_EQ(msg.kludges.back(), "INTL 1:2/3 4:5/6");
  msg.DeleteKludge("msgid:");
  EXPECT_EQ(msg.GetKludge("MSGID:"), "2:320/100 12345678");
  msg.SetKludge("X-Long:", std::string(300, 'v'));
  // A long value is cut so that the whole kludge is 255 characters.
  EXPECT_EQ(msg.kludges.back().size(), 255u);
}

TEST(PrepareKludgesTest, PointToNode) {
  Message msg;
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {2, 320, 200, 0};
  msg.kludges = {"TOPT 9"};
  msg.PrepareKludges(kProgramId);
  // A TOPT already present is removed when the destination has no point. Added are CHRS, PID, INTL
  // naming the destination node then the origin node, FMPT for point 5, and a MSGID.
  ASSERT_EQ(msg.kludges.size(), 5u);
  EXPECT_EQ(msg.kludges[0], "CHRS: IBMPC 2");
  EXPECT_EQ(msg.kludges[1], std::string("PID: ") + kProgramId);
  EXPECT_EQ(msg.kludges[2], "INTL 2:320/200 2:320/100");
  EXPECT_EQ(msg.kludges[3], "FMPT 5");
  const std::string msgid = msg.kludges[4];
  // 19 is the length of "MSGID: 2:320/100.5 ", which is followed by exactly 8 lowercase hex
  // digits.
  ASSERT_EQ(msgid.size(), std::string("MSGID: 2:320/100.5 ").size() + 8);
  EXPECT_EQ(msgid.substr(0, 19), "MSGID: 2:320/100.5 ");
  EXPECT_EQ(msgid.substr(19).find_first_not_of("0123456789abcdef"), std::string::npos);

  // A second message draws the next serial.
  Message next;
  next.orig_addr = msg.orig_addr;
  next.PrepareKludges(kProgramId);
  // The serial is read back as hex, and the next message must carry it plus one.
  const uint32_t first = static_cast<uint32_t>(std::stoul(msgid.substr(19), nullptr, 16));
  EXPECT_EQ(next.GetKludge("MSGID:"), "2:320/100.5 " + HexLong(first + 1));
}

TEST(PrepareKludgesTest, KeepsPresentKludgesAndDropsPointsWithoutZones) {
  Message msg;
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {0, 320, 200, 7};
  msg.kludges = {"CHARSET: LATIN-1", "PID: Other", "INTL 1:1/1 1:1/2", "FMPT 3", "MSGID: x 1"};
  // A CHARSET kludge counts as a charset, so no CHRS is added, and the present PID, INTL and MSGID
  // stay. With a destination in zone 0, FMPT 3 is removed and no TOPT is added for point 7.
  msg.PrepareKludges(kProgramId);
  EXPECT_EQ(msg.kludges,
            (Lines{"CHARSET: LATIN-1", "PID: Other", "INTL 1:1/1 1:1/2", "MSGID: x 1"}));
}

TEST(ApplyAddressKludgesTest, LaterKludgesOverride) {
  struct Case {
    Lines kludges;
    FidoAddress orig;
    FidoAddress dest;
    FidoAddress dest_in_header = {};
  } cases[] = {
      {{"REPLY: 2:320/100@fidonet 1234"}, {}, {2, 320, 100, 0}},
      // REPLY names the message answered: a destination in the header stays.
      {{"REPLY: 2:9/9.9 1234"}, {}, {0, 5, 1, 0}, {0, 5, 1, 0}},
      {{"REPLY: 2:9/9 1234"}, {}, {0, 0, 1, 0}, {0, 0, 1, 0}},
      {{"REPLY: 2:9/9 1234", "INTL 2:5/1 2:9/9"}, {2, 9, 9, 0}, {2, 5, 1, 0}, {0, 5, 1, 0}},
      {{"REPLYTO 1:2/3.4 UUCP"}, {1, 2, 3, 4}, {}},
      {{"INTL 2:320/200 2:321/100", "FMPT 5", "TOPT 6"}, {2, 321, 100, 5}, {2, 320, 200, 6}},
      {{"INTL 2:320/200"}, {}, {}},
      // INTL names nodes: points read before it stay.
      {{"REPLYTO 1:2/3.4 x", "INTL 5:5/5 6:6/6"}, {6, 6, 6, 4}, {5, 5, 5, 0}},
      {{"MSGID: 2:320/100.7 abcd", "INTL 3:3/3 4:4/4"}, {2, 320, 100, 7}, {3, 3, 3, 0}},
      {{"MSGID: <abc@host> 1"}, {}, {}},
      {{"MSGID: fidonet.org 1"}, {}, {}},
      {{"MSGID: 2:5/6 12@x"}, {2, 5, 6, 0}, {}},
      {{"FMPT x"}, {}, {}},
  };
  for (const Case& c : cases) {
    Message msg;
    msg.dest_addr = c.dest_in_header;
    msg.kludges = c.kludges;
    // Kludges are applied in order, later ones overriding. With INTL 2:5/1 2:9/9 after a REPLY,
    // INTL sets the destination 2:5/1 over the header's 0:5/1 and the origin 2:9/9. REPLY sets the
    // destination only while the header's is empty, dropping any "@domain". An INTL with one
    // address, a non-Fido MSGID and "FMPT x" change nothing.
    msg.ApplyAddressKludges();
    EXPECT_EQ(msg.orig_addr, c.orig) << c.kludges[0];
    EXPECT_EQ(msg.dest_addr, c.dest) << c.kludges[0];
  }
}

TEST(MessageLinesTest, AddLinesAndTrailerLines) {
  Message msg;
  // AddLines ends each line with CR, and an empty line becomes a lone CR.
  AddLines(msg, {"one", "", "two"});
  EXPECT_EQ(msg.lines, (Lines{"one\r", "\r", "two\r"}));
  for (const char* line :
       {"SEEN-BY: 320/100", " * Origin: x", "---", "--- GoldED", "\x01PATH: 1"}) {
    EXPECT_TRUE(IsTrailerLine(line)) << line;
  }
  // Each trailer form needs its exact spelling: the blank after "SEEN-BY:" and "PATH:", the ^A
  // before PATH, three dashes, and the colon after Origin.
  for (const char* line : {"SEEN-BY:320", "* Origin", "--", "\x01PATH:1", "PATH: 1", ""}) {
    EXPECT_FALSE(IsTrailerLine(line)) << line;
  }
}

}  // namespace
}  // namespace morvex
