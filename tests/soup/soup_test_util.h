// Helpers of the SOUP tests: the sample packets of other programs and the
// binary message files of a reply packet.
#ifndef MORVEX_TESTS_SOUP_SOUP_TEST_UTIL_H_
#define MORVEX_TESTS_SOUP_SOUP_TEST_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex::testing {

// The 4-byte big-endian number at `offset` of `bytes`.
uint32_t BigEndianAt(const std::string& bytes, std::size_t offset);

// The messages of a binary packet file, without their lengths; lengths that
// do not add up to the file give one entry "BROKEN".
std::vector<std::string> PacketMessages(const std::string& bytes);

// Copies the files of the sample packet tests/soup/data/`packet` into
// `directory` (ending in '/').
void CopySamplePacket(const std::string& packet, const std::string& directory);

// The names of the entries of `directory`, sorted.
std::vector<std::string> SortedNames(const std::string& directory);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_SOUP_SOUP_TEST_UTIL_H_
