#include "msgbase/msg_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testutil/temp_dir.h"

namespace morvex {
namespace {

using Lines = std::vector<std::string>;

uint16_t WordAt(const std::string& image, size_t offset) {
  return static_cast<uint16_t>(static_cast<unsigned char>(image[offset]) |
                               (static_cast<unsigned char>(image[offset + 1]) << 8));
}

void PutWord(std::string* image, size_t offset, uint16_t value) {
  (*image)[offset] = static_cast<char>(value & 0xFF);
  (*image)[offset + 1] = static_cast<char>(value >> 8);
}

// A header written field by field, independent of the encoder.
std::string Header(const std::string& from, const std::string& to, const std::string& subject,
                   const std::string& date) {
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
  msg.orig_addr = {2, 320, 100, 5};
  msg.dest_addr = {3, 633, 260, 7};
  msg.attr = kAttrPrivate | kAttrLocal | kAttrScanned;
  msg.kludges = {"INTL 3:633/260 2:320/100", "MSGID: 2:320/100.5 0000abcd"};
  msg.lines = {"Hello\r", std::string(78, 'w'), "tail\r", "\x01PATH: 320/100\r"};
  const std::string image = EncodeMsgFile(msg);

  EXPECT_EQ(image.size(), 190 + (24 + 2) + (27 + 2) + (6 + 78 + 5 + 15) + 1u);
  EXPECT_EQ(image.substr(0, 36), std::string(35, 'F') + '\0');
  EXPECT_EQ(image.substr(36, 36), "Sysop" + std::string(31, '\0'));
  EXPECT_EQ(image.substr(72, 72), std::string(71, 'S') + '\0');
  EXPECT_EQ(image.substr(144, 20), std::string("05 Mar 96  09:07:00") + '\0');
  const struct {
    size_t offset;
    uint16_t value;
  } words[] = {{164, 0}, {166, 260}, {168, 100}, {170, 0}, {172, 320},    {174, 633}, {176, 3},
               {178, 2}, {180, 7},   {182, 5},   {184, 0}, {186, 0x0101}, {188, 0}};
  for (const auto& word : words) EXPECT_EQ(WordAt(image, word.offset), word.value) << word.offset;
  EXPECT_EQ(image.substr(190),
            "\x01INTL 3:633/260 2:320/100\r\x01MSGID: 2:320/100.5 0000abcd\r"
            "Hello\r" +
                std::string(78, 'w') + "tail\r\x01PATH: 320/100\r" + std::string(1, '\0'));
}

TEST(MsgFileTest, DecodesHeaderTextAndAddressKludges) {
  std::string image = Header("Jean", "Marie", "Hi there", "05 Mar 96  09:07:00");
  PutWord(&image, 166, 200);  // destination node
  PutWord(&image, 168, 100);  // origin node
  PutWord(&image, 172, 320);  // origin net
  PutWord(&image, 174, 321);  // destination net
  PutWord(&image, 176, 9);    // zones are not read from the header
  PutWord(&image, 178, 9);
  PutWord(&image, 180, 4);  // destination point
  PutWord(&image, 182, 5);  // origin point
  PutWord(&image, 186, 0x0183);
  image += "AREA:FOO\r\x01INTL 2:321/200 2:320/100\rBody\r\n";
  image += '\0';
  std::unique_ptr<Message> msg = DecodeMsgFile(image.data(), image.size());
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->from, "Jean");
  EXPECT_EQ(msg->to, "Marie");
  EXPECT_EQ(msg->subject, "Hi there");
  EXPECT_EQ(msg->date_written, (MessageDate{5, 3, 1996, 9, 7, 0}));
  EXPECT_EQ(msg->date_arrived, MessageDate());
  EXPECT_EQ(msg->orig_addr, (FidoAddress{2, 320, 100, 5}));
  EXPECT_EQ(msg->dest_addr, (FidoAddress{2, 321, 200, 4}));
  EXPECT_EQ(msg->attr, 0x0183u);
  EXPECT_EQ(msg->kludges, (Lines{"AREA:FOO", "INTL 2:321/200 2:320/100"}));
  EXPECT_EQ(msg->lines, (Lines{"Body\r"}));

  // Written back, the AREA line is a kludge line.
  const std::string again = EncodeMsgFile(*msg);
  EXPECT_EQ(again.substr(190), std::string("\x01"
                                           "AREA:FOO\r\x01INTL 2:321/200 2:320/100\rBody\r") +
                                   '\0');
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
  EXPECT_EQ(msg->from, std::string(36, 'z'));
  EXPECT_EQ(msg->subject, std::string(72, 'z'));
}

TEST(MsgFileTest, TenThousandKludgeLines) {
  std::string image = Header("a", "b", "c", "01 Jan 24  00:00:00");
  for (int i = 0; i < 10000; ++i) image += "\x01X-Line: " + std::to_string(i) + "\r";
  image += "Body\r";
  std::unique_ptr<Message> msg = DecodeMsgFile(image.data(), image.size());
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->kludges.size(), 10000u);
  EXPECT_EQ(msg->kludges.back(), "X-Line: 9999");
  EXPECT_EQ(msg->lines, (Lines{"Body\r"}));
}

// Inputs that once broke the reader (kept by the fuzz target's runs): each
// reads, writes back and reads again with the same header and kludges.
TEST(MsgFileTest, FuzzRegressions) {
  const std::filesystem::path dir =
      std::filesystem::path(MORVEX_SOURCE_DIR) / "fuzz" / "regressions" / "fuzz_msg_file";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++count;
    const std::string bytes = testing::ReadFile(entry.path().string());
    std::unique_ptr<Message> msg = DecodeMsgFile(bytes.data(), bytes.size());
    if (msg == nullptr) continue;
    const std::string image = EncodeMsgFile(*msg);
    std::unique_ptr<Message> again = DecodeMsgFile(image.data(), image.size());
    ASSERT_NE(again, nullptr) << entry.path();
    EXPECT_EQ(again->kludges, msg->kludges) << entry.path();
    EXPECT_EQ(again->lines, msg->lines) << entry.path();
    EXPECT_EQ(again->from, msg->from.substr(0, 35)) << entry.path();
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace morvex
