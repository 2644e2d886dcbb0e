// Helpers for the Squish base tests: a base laid out byte by byte, as other
// software leaves one, and the damage helpers of the corruption tests.
#ifndef MORVEX_TESTS_MSGBASE_SQUISH_TEST_UTIL_H_
#define MORVEX_TESTS_MSGBASE_SQUISH_TEST_UTIL_H_

#include <cstdint>
#include <string>

#include "msgbase/squish_format.h"

namespace morvex::testing {

// The three files of a Squish base in memory. Frames are appended in order;
// the header fields are set by the test and written by Write().
class SquishImage {
 public:
  SquishImage();

  squish::BaseHeader header;
  std::string data;  // starts with 256 bytes for the header
  std::string index;

  // Appends a frame: its header, then `body`, then `fill` bytes up to the
  // frame's frame length (the frame length grows to the body when smaller).
  // Returns the frame's offset. The end of data follows the last frame.
  uint32_t AddFrame(squish::FrameHeader frame, const std::string& body, char fill = '\xEE');
  // Rewrites the header of the frame at `offset`.
  void SetFrame(uint32_t offset, const squish::FrameHeader& frame);
  squish::FrameHeader Frame(uint32_t offset) const;
  void AddIndex(uint32_t frame_offset, uint32_t uid, uint32_t hash = 0);

  // Writes base_path + ".sqd" and ".sqi" (the header encoded over data).
  void Write(const std::string& base_path);
};

// A message header of 238 bytes with the given fields (everything else 0).
std::string MessageHeaderBytes(uint32_t attr, const std::string& from, const std::string& to,
                               const std::string& subject, uint32_t uid);

// Whole files and little-endian fields in them.
std::string FileBytes(const std::string& path);
uint32_t FileU32(const std::string& path, uint64_t offset);
uint16_t FileU16(const std::string& path, uint64_t offset);
void PutFileU32(const std::string& path, uint64_t offset, uint32_t value);
void PutFileU16(const std::string& path, uint64_t offset, uint16_t value);
// Damage: inverts the bits of one byte; cuts the file to `size` bytes.
void FlipFileByte(const std::string& path, uint64_t offset);
void CutFile(const std::string& path, uint64_t size);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_MSGBASE_SQUISH_TEST_UTIL_H_
