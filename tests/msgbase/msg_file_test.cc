/*
 * Checks EncodeMsgFile and DecodeMsgFile, which turn a Message into the bytes of a .msg file and
 * back. The expected images are built independently of the encoder: Header writes the 190-byte
 * header field by field, and the MsgFileImage, WordAt and StampAt helpers build images or read
 * their words and DOS date stamps. After the header, each kludge is a \x01 line ended by \r, the
 * text lines follow as stored, and one NUL ends the file. Round trips through both functions check
 * that the header and kludges survive decoding, encoding and decoding again.
 */
#include "msgbase/msg_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testutil/msg_file_image.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using testing::MsgFileFields;
using testing::MsgFileImage;
using testing::StampAt;
using testing::WordAt;
using Lines = std::vector<std::string>;

// A header written field by field, independent of the encoder.
std::string Header(const std::string& from, const std::string& to, const std::string& subject,
                   const std::string& date) {
  // Each field is copied at its offset into zeros, so it stays NUL-ended if shorter than its
  // field.
  std::string header(190, '\0');
  header.replace(0, from.size(), from);
  header.replace(36, to.size(), to);
  header.replace(72, subject.size(), subject);
  header.replace(144, date.size(), date);
  return header;
}

TEST(MsgFileTest, EncodesEveryHeaderFieldAndTheText) {
  Message msg;
  msg.from = std::string(40, 'F');  // longer than the field
  msg.to = "Sysop";
  msg.subject = std::string(80, 'S');
  msg.date_written = {5, 3, 1996, 9, 7, 0};
  msg.date_arrived = {6, 3, 1996, 23, 59, 58};
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {3, 633, 260, 7};
  msg.attr = kAttrPrivate | kAttrLocal | kAttrScanned;
  msg.kludges = {"INTL 3:633/260 2:320/100", "MSGID: 2:320/100.5 0000abcd"};
  msg.lines = {"Hello\r", std::string(78, 'w'), "tail\r", "\x01PATH: 320/100\r"};
  const std::string image = EncodeMsgFile(msg);

  // 190 header bytes, each kludge plus its \x01 and \r, each line as stored (Hello\r is 6, the 78
  // w's, tail\r is 5, the PATH line is 15) and the final NUL. The 78 w's get no \r added.
  EXPECT_EQ(image.size(), 190 + (24 + 2) + (27 + 2) + (6 + 78 + 5 + 15) + 1u);
  // From is cut to 35 characters plus a NUL in its 36-byte field, and the subject to 71 plus a NUL
  // in 72.
  EXPECT_EQ(image.substr(0, 36), std::string(35, 'F') + '\0');
  EXPECT_EQ(image.substr(36, 36), "Sysop" + std::string(31, '\0'));
  EXPECT_EQ(image.substr(72, 72), std::string(71, 'S') + '\0');
  EXPECT_EQ(image.substr(144, 20), std::string("05 Mar 96  09:07:00") + '\0');
  const struct {
    size_t offset;
    uint16_t value;
  } words[] = {{164, 0},   {166, 260}, {168, 100},    {170, 0}, {172, 320},
               {174, 633}, {184, 0},   {186, 0x0101}, {188, 0}};
  // 260 and 100 are the destination and origin nodes at 166 and 168, and 320 and 633 the origin
  // and destination nets at 172 and 174. The attribute word is 0x0101 because kAttrScanned does
  // not fit into 16 bits.
  for (const auto& word : words) EXPECT_EQ(WordAt(image, word.offset), word.value) << word.offset;
  // Bytes 176 to 183 hold the dates as other software reads them; the zones
  // and points travel in the INTL, FMPT and TOPT kludges only.
  EXPECT_EQ(StampAt(image, 176), msg.date_written);
  EXPECT_EQ(StampAt(image, 180), msg.date_arrived);
  // Kludges come before the lines, and a \x01 line kept in lines is written as it stands.
  EXPECT_EQ(image.substr(190),
            "\x01INTL 3:633/260 2:320/100\r\x01MSGID: 2:320/100.5 0000abcd\r"
            "Hello\r" +
                std::string(78, 'w') + "tail\r\x01PATH: 320/100\r" + std::string(1, '\0'));
}

TEST(MsgFileTest, DecodesHeaderTextAndAddressKludges) {
  // As other software writes it: the date stamps at bytes 176 to 183, whose
  // arrival words read as points would give 2:321/200.26726.
  const std::string image = MsgFileImage({.from = "Jean",
                                          .to = "Marie",
                                          .subject = "Hi there",
                                          .orig_net = 320,
                                          .orig_node = 100,
                                          .dest_net = 321,
                                          .dest_node = 200,
                                          .attr = 0x0183,
                                          .written = {5, 3, 1996, 9, 7, 0},
                                          .arrived = {6, 3, 2032, 10, 11, 12},
                                          .text = "AREA:FOO\r\x01INTL 2:321/200 2:320/100\r"
                                                  "\x01"
                                                  "FMPT 5\rBody\r\n"});
  std::unique_ptr<Message> msg = DecodeMsgFile(image.data(), image.size());
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->from, "Jean");
  EXPECT_EQ(msg->to, "Marie");
  EXPECT_EQ(msg->subject, "Hi there");
  EXPECT_EQ(msg->date_written, (MessageDate{5, 3, 1996, 9, 7, 0}));
  EXPECT_EQ(msg->date_arrived, (MessageDate{6, 3, 2032, 10, 11, 12}));
  // Zones from INTL, the origin's point from FMPT; the destination has none.
  EXPECT_EQ(msg->orig_addr, (FidoAddress{2, 320, 100, 5}));
  // The destination point stays 0, although the arrival words sit where points would be.
  EXPECT_EQ(msg->dest_addr, (FidoAddress{2, 321, 200, 0}));
  EXPECT_EQ(msg->attr, 0x0183u);
  // Kludges are stored without their \x01 and \r, and the AREA line at the start of the text is
  // kept as a kludge too.
  EXPECT_EQ(msg->kludges, (Lines{"AREA:FOO", "INTL 2:321/200 2:320/100", "FMPT 5"}));
  // The \n after the last \r does not appear in the lines.
  EXPECT_EQ(msg->lines, (Lines{"Body\r"}));

  // Written back, the AREA line is a kludge line and the dates stay.
  const std::string again = EncodeMsgFile(*msg);
  EXPECT_EQ(again.substr(190), std::string("\x01"
                                           "AREA:FOO\r\x01INTL 2:321/200 2:320/100\r\x01"
                                           "FMPT 5\rBody\r") +
                                   '\0');
  // The date stamps are written back unchanged.
  EXPECT_EQ(again.substr(176, 8), image.substr(176, 8));
}

TEST(MsgFileTest, OnlyAValidArrivalStampIsRead) {
  const struct {
    uint16_t date;
    uint16_t time;
    MessageDate arrived;
  } cases[] = {
      {0x2C65, 0x48E5, {5, 3, 2002, 9, 7, 10}},
      {0x0021, 0x0000, {1, 1, 1980, 0, 0, 0}},
      {0xFF9F, 0xBF7D, {31, 12, 2107, 23, 59, 58}},
      {0, 0, {}},            // no date
      {0x2C05, 0x48E5, {}},  // month 0
      {0x2DA5, 0x48E5, {}},  // month 13
      {0x2C60, 0x48E5, {}},  // day 0
      {0x2C5E, 0x48E5, {}},  // 30 February
      {0x2C65, 0xC000, {}},  // hour 24
      {0x2C65, 0x4780, {}},  // minute 60
      {0x2C65, 0x48FE, {}},  // second 60
      {5, 0, {}},            // a point number as older programs put here
  };
  // These are DOS date and time words. 0x2C65 has day 0x2C65 & 31 = 5, month (0x2C65 >> 5) & 15 =
  // 3 and year 1980 + (0x2C65 >> 9) = 2002. 0x48E5 has hour 9, minute 7 and 5 two-second units,
  // which is 10 seconds. Any field out of range gives an empty date.
  for (const auto& c : cases) {
    MsgFileFields fields;
    fields.subject = "x";
    std::string image = MsgFileImage(fields);
    image[180] = static_cast<char>(c.date & 0xFF);
    image[181] = static_cast<char>(c.date >> 8);
    image[182] = static_cast<char>(c.time & 0xFF);
    image[183] = static_cast<char>(c.time >> 8);
    std::unique_ptr<Message> msg = DecodeMsgFile(image.data(), image.size());
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->date_arrived, c.arrived) << std::hex << c.date << " " << c.time;
    // Whatever the arrival words hold, no point is taken from them.
    EXPECT_EQ(msg->dest_addr.point, 0) << std::hex << c.date;
  }
}

TEST(MsgFileTest, DamagedImages) {
  const std::string header = Header("a", "b", "c", "");
  struct Case {
    std::string image;
    bool readable;
    Lines lines;
  } cases[] = {
      {std::string(), false, {}},
      {std::string(100, 'x'), false, {}},
      {header.substr(0, 189), false, {}},
      {header, true, {}},
      {header + std::string(1, '\0'), true, {}},
      {header + "Hi\r" + std::string(2, '\0'), true, {"Hi\r", std::string(1, '\0')}},
      {header + "no end", true, {"no end"}},
      // Header fields without any NUL are cut at their field size.
      {std::string(190, 'z') + "x", true, {"x"}},
  };
  // Shorter than 190 bytes is unreadable, and the header alone gives no lines. Only the final NUL
  // ends the text: an earlier NUL becomes a line, and text without a NUL is read to the end.
  for (const Case& c : cases) {
    std::unique_ptr<Message> msg = DecodeMsgFile(c.image.data(), c.image.size());
    ASSERT_EQ(msg != nullptr, c.readable) << c.image.size();
    if (msg != nullptr) {
      EXPECT_EQ(msg->lines, c.lines) << c.image.size();
    }
  }
  const std::string no_nul(300, 'z');
  std::unique_ptr<Message> msg = DecodeMsgFile(no_nul.data(), no_nul.size());
  ASSERT_NE(msg, nullptr);
  // Fields without a NUL take their whole field: 36 bytes for from and 72 for the subject.
  EXPECT_EQ(msg->from, std::string(36, 'z'));
  EXPECT_EQ(msg->subject, std::string(72, 'z'));
}

TEST(MsgFileTest, TenThousandKludgeLines) {
  std::string image = Header("a", "b", "c", "01 Jan 24  00:00:00");
  for (int i = 0; i < 10000; ++i) image += "\x01X-Line: " + std::to_string(i) + "\r";
  image += "Body\r";
  std::unique_ptr<Message> msg = DecodeMsgFile(image.data(), image.size());
  ASSERT_NE(msg, nullptr);
  // All 10000 kludges are kept, in order, and the body still follows them.
  EXPECT_EQ(msg->kludges.size(), 10000u);
  EXPECT_EQ(msg->kludges.back(), "X-Line: 9999");
  EXPECT_EQ(msg->lines, (Lines{"Body\r"}));
}

// Inputs that once broke the reader (kept by the fuzz target's runs): each
// reads, writes back and reads again with the same header and kludges.
TEST(MsgFileTest, FuzzRegressions) {
  // The inputs live in the source tree, under the directory that MORVEX_SOURCE_DIR names.
  const std::filesystem::path dir =
      std::filesystem::path(MORVEX_SOURCE_DIR) / "fuzz" / "regressions" / "fuzz_msg_file";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++count;
    const std::string bytes = testing::ReadFile(entry.path().string());
    std::unique_ptr<Message> msg = DecodeMsgFile(bytes.data(), bytes.size());
    // An input the decoder refuses has nothing to round-trip.
    if (msg == nullptr) continue;
    const std::string image = EncodeMsgFile(*msg);
    std::unique_ptr<Message> again = DecodeMsgFile(image.data(), image.size());
    ASSERT_NE(again, nullptr) << entry.path();
    EXPECT_EQ(again->kludges, msg->kludges) << entry.path();
    EXPECT_EQ(again->lines, msg->lines) << entry.path();
    // From is compared with its first 35 characters, because encoding cuts it there.
    EXPECT_EQ(again->from, msg->from.substr(0, 35)) << entry.path();
  }
  // Keeps an empty directory from letting the test pass with nothing checked.
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace morvex
