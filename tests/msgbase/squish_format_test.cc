/*
 * Checks the Squish encoders against fixed values: the name hash, the packed DOS date stamp, the
 * base header, the 28-byte frame header, the 12-byte index record and NUL-padded text fields. Each
 * test encodes known values, compares exact bytes or bit fields, and where a decoder exists reads
 * them back, so any change to an offset, width or byte order fails here.
 */
#include "msgbase/squish_format.h"

#include <gtest/gtest.h>

#include <string>

#include "msgbase/squish_hash.h"

namespace morvex::squish {
namespace {

// Besides the fixed values, upper, lower and mixed case spellings of one name must give the same
// hash.
TEST(SquishHashTest, PublishedHashWithCapitalsFolded) {
  struct Case {
    const char* name;
    uint32_t hash;
  };
  const Case cases[] = {
      {"", 0x0},
      {"a", 0x61},
      {"All", 0x682c},
      {"Sysop", 0x7b0a60},
      // Long enough for the top bits to be ORed back in.
      {"Joe Random User", 0x07ffcfc2},
      // Bytes above 127 count as their unsigned value.
      {"Ren\xe9 M\xfcller", 0x380bfef2},
  };
  for (const Case& c : cases) EXPECT_EQ(SquishHash(c.name), c.hash) << c.name;
  EXPECT_EQ(SquishHash("Joe Random User"), SquishHash("JOE RANDOM USER"));
  EXPECT_EQ(SquishHash("joe random user"), SquishHash("JOE RANDOM USER"));
  // Only A..Z fold: accented capitals are different bytes.
  EXPECT_NE(SquishHash("\x90"), SquishHash("\x82"));
}

// For 5 March 2005 09:07:31 the low word holds 2005 - 1980 = 25 in bits 9-15, month 3 in bits 5-8
// and day 5 in bits 0-4, and the high word holds hour 9 in bits 27-31, minute 7 in bits 21-26 and
// 31 / 2 = 15 in bits 16-20.
TEST(SquishFormatTest, DosStampPacksDateInTheLowWordAndTimeInTheHighWord) {
  MessageDate date{.day = 5, .month = 3, .year = 2005, .hour = 9, .minute = 7, .second = 31};
  uint32_t stamp = EncodeDosStamp(date);
  EXPECT_EQ((stamp >> 9) & 0x7F, 25u);  // years since 1980
  EXPECT_EQ((stamp >> 5) & 0x0F, 3u);
  EXPECT_EQ(stamp & 0x1F, 5u);
  EXPECT_EQ(stamp >> 27, 9u);
  EXPECT_EQ((stamp >> 21) & 0x3F, 7u);
  EXPECT_EQ((stamp >> 16) & 0x1F, 15u);  // seconds / 2
  MessageDate back = DecodeDosStamp(stamp);
  EXPECT_EQ(back.year, 2005);
  EXPECT_EQ(back.second, 30);  // two-second steps
  // The odd second is lost, so 31 is put back before the whole date is compared.
  back.second = 31;
  EXPECT_EQ(back, date);
}

TEST(SquishFormatTest, DosStampYearRules) {
  struct Case {
    uint16_t year;
    uint32_t date_word;
  };
  // Seven bits hold the year, so 1975 is raised to 0 (1980) and 2200 is lowered to 127 (2107); a
  // year below 100 counts from 1900, giving 96 the value 16; year 0 makes the word 0 even with day
  // and month set.
  const Case cases[] = {
      {0, 0},                            // no date at all
      {96, (16u << 9) | (1u << 5) | 2},  // two digits: 1996
      {1980, (0u << 9) | (1u << 5) | 2},
      {2107, (127u << 9) | (1u << 5) | 2},
      {1975, (0u << 9) | (1u << 5) | 2},  // held at the limits
      {2200, (127u << 9) | (1u << 5) | 2},
  };
  for (const Case& c : cases) {
    MessageDate date{.day = 2, .month = 1, .year = c.year};
    EXPECT_EQ(EncodeDosStamp(date), c.date_word) << c.year;
  }
  MessageDate zero;
  EXPECT_EQ(EncodeDosStamp(zero), 0u);
  MessageDate back = DecodeDosStamp(0);
  EXPECT_EQ(back.year, 1980);
  EXPECT_EQ(back.month, 0);
  EXPECT_EQ(back.day, 0);
}

TEST(SquishFormatTest, NewBaseHeaderBytes) {
  std::string long_name(100, 'x');
  // A 100-character name keeps 79 characters and a NUL; a new base has no messages, next uid 1 and
  // data ending at 256, right after the header.
  auto bytes = EncodeBaseHeader(NewBaseHeader(long_name));
  EXPECT_EQ(DecodeFixed16(&bytes[0]), 256);
  EXPECT_EQ(DecodeFixed32(&bytes[kMessageCountOffset]), 0u);
  EXPECT_EQ(DecodeFixed32(&bytes[kNextUidOffset]), 1u);
  EXPECT_EQ(DecodeFixed32(&bytes[kEndOfDataOffset]), 256u);
  EXPECT_EQ(DecodeFixed16(&bytes[kFrameHeaderSizeOffset]), 28);
  EXPECT_EQ(DecodeText(&bytes[kBaseNameOffset], kBaseNameSize), std::string(79, 'x'));
  EXPECT_EQ(bytes[kBaseNameOffset + 79], 0);
  for (size_t i : {2u, 3u, 131u + 1u, 200u, 255u}) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(SquishFormatTest, BaseHeaderKeepsEveryByteItDoesNotUse) {
  uint8_t bytes[kBaseHeaderSize];
  // The i * 7 + 3 pattern gives neighbouring bytes different values, so a field read at the wrong
  // offset or an unused byte dropped on encoding shows as a mismatch.
  for (size_t i = 0; i < kBaseHeaderSize; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  BaseHeader header = DecodeBaseHeader(bytes);
  auto out = EncodeBaseHeader(header);
  for (size_t i = 0; i < kBaseHeaderSize; ++i) ASSERT_EQ(out[i], bytes[i]) << i;

  header.message_count = 0x01020304;
  header.end_of_data = 0xA0B0C0D0;
  out = EncodeBaseHeader(header);
  // 0x01020304 is stored low byte first: 0x04 at the offset, 0x01 three bytes later.
  EXPECT_EQ(out[kMessageCountOffset], 0x04);
  EXPECT_EQ(out[kMessageCountOffset + 3], 0x01);
  EXPECT_EQ(out[kEndOfDataOffset], 0xD0);
  EXPECT_EQ(out[kHighWaterOffset], bytes[kHighWaterOffset]);  // left as read
  EXPECT_EQ(out[kKeepDaysOffset], bytes[kKeepDaysOffset]);
}

TEST(SquishFormatTest, FrameHeaderAndIndexRecordLayout) {
  FrameHeader frame;
  frame.next = 0x11223344;
  frame.prev = 0x100;
  frame.frame_length = 500;
  frame.message_length = 400;
  frame.control_length = 30;
  frame.type = kFrameBeingWritten;
  frame.reserved = 0xBEEF;
  uint8_t bytes[kFrameHeaderSize];
  EncodeFrameHeader(frame, bytes);
  const uint8_t expected[kFrameHeaderSize] = {
      0x53, 0x44, 0xAE, 0xAF, 0x44, 0x33, 0x22, 0x11, 0x00, 0x01, 0x00, 0x00, 0xF4, 0x01,
      0x00, 0x00, 0x90, 0x01, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x03, 0x00, 0xEF, 0xBE};
  for (size_t i = 0; i < kFrameHeaderSize; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
  FrameHeader back = DecodeFrameHeader(bytes);
  EXPECT_EQ(back.signature, kFrameSignature);
  EXPECT_EQ(back.next, frame.next);
  EXPECT_EQ(back.reserved, 0xBEEF);

  uint8_t record[kIndexRecordSize];
  // Offset 256, uid 1 and hash 0x80000061 become three little-endian words, so the hash's 0x80 is
  // the record's last byte.
  EncodeIndexRecord({256, 1, 0x80000061}, record);
  const uint8_t expected_record[kIndexRecordSize] = {0x00, 0x01, 0,    0, 1, 0,
                                                     0,    0,    0x61, 0, 0, 0x80};
  for (size_t i = 0; i < kIndexRecordSize; ++i) EXPECT_EQ(record[i], expected_record[i]) << i;
}

TEST(SquishFormatTest, TextFieldsAreCutAndPaddedWithNuls) {
  uint8_t field[8];
  std::fill(field, field + 8, 0xFF);
  // Ten characters keep seven plus a NUL; the later two-character write must clear the 0xFF filler
  // after it.
  EncodeText("abcdefghij", field, sizeof field);
  EXPECT_EQ(DecodeText(field, sizeof field), "abcdefg");
  EXPECT_EQ(field[7], 0);
  EncodeText("ab", field, sizeof field);
  for (size_t i = 2; i < 8; ++i) EXPECT_EQ(field[i], 0);
  const uint8_t full[4] = {'a', 'b', 'c', 'd'};  // no NUL: all of it
  EXPECT_EQ(DecodeText(full, 4), "abcd");
}

}  // namespace
}  // namespace morvex::squish
