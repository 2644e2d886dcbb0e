/*
 * Checks the fixed-width coding helpers. Each value in a table is encoded into a char buffer and a
 * uint8_t buffer, decoded back from both, and appended to a string. The 32-bit values are also
 * checked in big-endian order. A last test writes fields at offsets inside a larger buffer to show
 * that only their own bytes change.
 */
#include "support/coding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace morvex {
namespace {

using namespace std::string_literals;

// Every value is written as the bytes of the table, read back from them
// unchanged, through both buffer types; high bytes must not be taken as
// negative chars.
TEST(CodingTest, LittleEndian16) {
  const struct {
    uint16_t value;
    std::string bytes;
  } cases[] = {
      {0, "\x00\x00"s},      {1, "\x01\x00"s},      {0x00FF, "\xff\x00"s}, {0x0100, "\x00\x01"s},
      {0x1234, "\x34\x12"s}, {0x80FE, "\xfe\x80"s}, {0xFFFF, "\xff\xff"s},
  };
  for (const auto& c : cases) {
    char text[2];
    EncodeFixed16(text, c.value);
    EXPECT_EQ(std::string(text, 2), c.bytes) << c.value;
    uint8_t bytes[2];
    EncodeFixed16(bytes, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), c.bytes) << c.value;
    EXPECT_EQ(DecodeFixed16(c.bytes.data()), c.value);
    EXPECT_EQ(DecodeFixed16(bytes), c.value);
    // Starting from "x" shows that PutFixed16 appends after the existing content rather than
    // overwriting it.
    std::string appended = "x";
    PutFixed16(&appended, c.value);
    EXPECT_EQ(appended, "x" + c.bytes) << c.value;
  }
}

TEST(CodingTest, LittleAndBigEndian32) {
  const struct {
    uint32_t value;
    std::string little, big;
  } cases[] = {
      {0, "\x00\x00\x00\x00"s, "\x00\x00\x00\x00"s},
      {1, "\x01\x00\x00\x00"s, "\x00\x00\x00\x01"s},
      {0x12345678, "\x78\x56\x34\x12"s, "\x12\x34\x56\x78"s},
      {0x000000FF, "\xff\x00\x00\x00"s, "\x00\x00\x00\xff"s},
      {0x80000000, "\x00\x00\x00\x80"s, "\x80\x00\x00\x00"s},
      {0xAFAE4453, "\x53\x44\xae\xaf"s, "\xaf\xae\x44\x53"s},  // the Squish frame signature
      {0xFFFFFFFF, "\xff\xff\xff\xff"s, "\xff\xff\xff\xff"s},
  };
  for (const auto& c : cases) {
    char text[4];
    EncodeFixed32(text, c.value);
    EXPECT_EQ(std::string(text, 4), c.little) << c.value;
    uint8_t bytes[4];
    EncodeFixed32(bytes, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), c.little) << c.value;
    EXPECT_EQ(DecodeFixed32(c.little.data()), c.value);
    EXPECT_EQ(DecodeFixed32(bytes), c.value);
    std::string appended = "x";
    PutFixed32(&appended, c.value);
    EXPECT_EQ(appended, "x" + c.little) << c.value;

    // text and bytes still hold the little-endian encoding, so the big-endian checks pass only if
    // all four bytes are overwritten.
    EncodeBigEndian32(text, c.value);
    EXPECT_EQ(std::string(text, 4), c.big) << c.value;
    EncodeBigEndian32(bytes, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), c.big) << c.value;
    // Decoding from the table string and from the uint8_t buffer checks both pointer types of the
    // decoder.
    EXPECT_EQ(DecodeBigEndian32(c.big.data()), c.value);
    EXPECT_EQ(DecodeBigEndian32(bytes), c.value);
  }
}

// A field in the middle of a buffer is written in place and leaves its
// neighbours alone.
TEST(CodingTest, FieldsInsideABuffer) {
  std::string image(10, '.');
  EncodeFixed16(image.data() + 1, 0xBEEF);
  EncodeFixed32(image.data() + 3, 0x01020304);
  // Offset 1 takes 0xBEEF as ef be and offset 3 takes 0x01020304 as 04 03 02 01, so the '.' at
  // position 0 and at positions 7 to 9 stays.
  EXPECT_EQ(image, ".\xef\xbe\x04\x03\x02\x01..."s);
  EXPECT_EQ(DecodeFixed16(image.data() + 1), 0xBEEF);
  EXPECT_EQ(DecodeFixed32(image.data() + 3), 0x01020304u);
  // A read that straddles the two fields takes bytes be and 04, so little-endian gives 0x04BE.
  EXPECT_EQ(DecodeFixed16(image.data() + 2), 0x04BE);
}

}  // namespace
}  // namespace morvex
