/*
 * Helpers for the SOUP tests. PacketMessages walks a binary packet as a run of 4-byte big-endian
 * lengths, read with BigEndianAt, each followed by that many message bytes. CopySamplePacket
 * copies sample files into a test directory, and SortedNames lists a directory in a fixed order.
 */
#include "soup/soup_test_util.h"

#include <algorithm>
#include <filesystem>

#include "testutil/run_morvex.h"

namespace morvex::testing {

namespace fs = std::filesystem;

uint32_t BigEndianAt(const std::string& bytes, std::size_t offset) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

std::vector<std::string> PacketMessages(const std::string& bytes) {
  std::vector<std::string> messages;
  std::size_t position = 0;
  while (position < bytes.size()) {
    if (bytes.size() - position < 4) return {"BROKEN"};
    const uint32_t length = BigEndianAt(bytes, position);
    // The length is compared with the bytes left instead of adding it to position, so a huge
    // length cannot wrap around; e.g. 6 bytes holding length 3 leave 6-0-4=2, less than 3, which
    // gives BROKEN.
    if (length > bytes.size() - position - 4) return {"BROKEN"};
    messages.push_back(bytes.substr(position + 4, length));
    position += 4 + length;
  }
  return messages;
}

void CopySamplePacket(const std::string& packet, const std::string& directory) {
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/tests/soup/data/" + packet)) {
    // The path is plain concatenation, so directory must end in '/' or the file name is glued onto
    // its last component.
    fs::copy_file(entry.path(), directory + entry.path().filename().string());
  }
}

std::vector<std::string> SortedNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no defined order, so sorting makes the list comparable with a fixed
  // expectation.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace morvex::testing
