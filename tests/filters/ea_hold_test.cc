/*
 * Checks the binary hold format for held attributes, a six-byte magic, a four-byte little-endian
 * count, then each name with a two-byte length and each value with a four-byte length. It checks
 * the exact bytes written, that encoding then decoding gives back the same list, and that damaged
 * input is refused as a whole with an error and an empty result.
 */
#include "filters/ea_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/ea_hold_format.h"

namespace morvex {
namespace {

using namespace std::string_literals;

TEST(EaHoldTest, LayoutIsLittleEndianAndLengthPrefixed) {
  EXPECT_EQ(EncodeEaHold({}), "MVXEA1\0\0\0\0"s);
  // Traced: the count is 02 00 00 00, "user.a" has 6 bytes so its name length is 06 00, and "xyz"
  // has value length 03 00 00 00. The empty value of "user.bc" still gets its four zero length
  // bytes.
  EXPECT_EQ(EncodeEaHold({{"user.a", "xyz"}, {"user.bc", ""}}),
            "MVXEA1\x02\0\0\0"
            "\x06\0user.a\x03\0\0\0xyz"
            "\x07\0user.bc\0\0\0\0"s);
}

TEST(EaHoldTest, DecodesWhatItEncodes) {
  std::vector<HeldAttribute> held = {
      {"user.test", "hello"},
      {"user.binary", "\0\xff\r\n\x1a"s},
      {"user.empty", ""},
      {"user." + std::string(250, 'n'), std::string(ea_hold_format::kMaxValueLength, '\x80')},
  };
  std::vector<HeldAttribute> decoded;
  std::string error;
  ASSERT_TRUE(DecodeEaHold(EncodeEaHold(held), &decoded, &error)) << error;
  EXPECT_EQ(decoded, held);

  // The same vector is reused, so decoding must replace what the first decode left in it rather
  // than append to it.
  ASSERT_TRUE(DecodeEaHold(EncodeEaHold({}), &decoded, &error)) << error;
  EXPECT_TRUE(decoded.empty());
}

TEST(EaHoldTest, RefusesDamagedFilesWhole) {
  const std::string good = EncodeEaHold({{"user.a", "xyz"}, {"user.bc", "12"}});
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"other magic", "MVXEA2\0\0\0\0"s},
      {"count past the end", "MVXEA1\x01\0\0\0"s},
      {"huge count", "MVXEA1\xff\xff\xff\xff\x06\0user.a\0\0\0\0"s},
      {"name length past the end", "MVXEA1\x01\0\0\0\xff\0user.a\0\0\0\0"s},
      {"value length past the end", "MVXEA1\x01\0\0\0\x06\0user.a\x09\0\0\0xyz"s},
      {"value too long", "MVXEA1\x01\0\0\0\x06\0user.a\x01\0\x01\0"s + std::string(65537, 'v')},
      {"not a user name", "MVXEA1\x01\0\0\0\x06\0trust.\0\0\0\0"s},
      {"prefix alone", "MVXEA1\x01\0\0\0\x05\0user.\0\0\0\0\0"s},
      {"NUL in the name", "MVXEA1\x01\0\0\0\x07\0user.\0a\0\0\0\0"s},
      {"name held twice", "MVXEA1\x02\0\0\0\x06\0user.a\0\0\0\0\x06\0user.a\0\0\0\0"s},
      {"bytes after the last attribute", good + "x"},
  };
  for (const Case& c : cases) {
    // The output starts with a stale entry, so each case also proves that a refused decode clears
    // it.
    std::vector<HeldAttribute> decoded = {{"user.stale", "x"}};
    std::string error;
    EXPECT_FALSE(DecodeEaHold(c.bytes, &decoded, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(decoded.empty()) << c.what;
  }
  // Every proper prefix of a valid encoding, the empty one included, must be refused. The full
  // length is left out because it is the valid file.
  for (size_t length = 0; length < good.size(); ++length) {
    std::vector<HeldAttribute> decoded;
    std::string error;
    EXPECT_FALSE(DecodeEaHold(good.substr(0, length), &decoded, &error)) << "cut at " << length;
  }
}

}  // namespace
}  // namespace morvex
