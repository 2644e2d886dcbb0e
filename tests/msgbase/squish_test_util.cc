/*
 * Builds Squish files byte by byte for tests and edits files in place. A SquishImage holds the
 * data and index files as strings; frames and index records are appended, and Write() encodes the
 * header over the first kBaseHeaderSize bytes only then, so header fields set after adding frames
 * still reach disk. The free helpers read or write little-endian fields at an offset, invert a
 * byte or cut a file, so tests can damage a base already on disk.
 */
#include "msgbase/squish_test_util.h"

#include <unistd.h>

#include <fstream>

#include "support/coding.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {

using namespace morvex::squish;

// The data starts with kBaseHeaderSize zero bytes, so the first frame lands right after the header
// slot.
SquishImage::SquishImage() : header(NewBaseHeader("fixture")), data(kBaseHeaderSize, '\0') {}

uint32_t SquishImage::AddFrame(FrameHeader frame, const std::string& body, char fill) {
  uint32_t offset = static_cast<uint32_t>(data.size());
  // With frame_length 300 and a 250-byte body, 50 fill bytes follow, and end_of_data moves to the
  // offset plus kFrameHeaderSize plus 300.
  if (frame.frame_length < body.size()) frame.frame_length = static_cast<uint32_t>(body.size());
  uint8_t bytes[kFrameHeaderSize];
  EncodeFrameHeader(frame, bytes);
  data.append(reinterpret_cast<const char*>(bytes), kFrameHeaderSize);
  data += body;
  data.append(frame.frame_length - body.size(), fill);
  header.end_of_data = static_cast<uint32_t>(data.size());
  return offset;
}

void SquishImage::SetFrame(uint32_t offset, const FrameHeader& frame) {
  uint8_t bytes[kFrameHeaderSize];
  EncodeFrameHeader(frame, bytes);
  data.replace(offset, kFrameHeaderSize, reinterpret_cast<const char*>(bytes), kFrameHeaderSize);
}

FrameHeader SquishImage::Frame(uint32_t offset) const {
  return DecodeFrameHeader(reinterpret_cast<const uint8_t*>(data.data()) + offset);
}

void SquishImage::AddIndex(uint32_t frame_offset, uint32_t uid, uint32_t hash) {
  uint8_t bytes[kIndexRecordSize];
  EncodeIndexRecord({frame_offset, uid, hash}, bytes);
  index.append(reinterpret_cast<const char*>(bytes), kIndexRecordSize);
}

void SquishImage::Write(const std::string& base_path) {
  auto bytes = EncodeBaseHeader(header);
  data.replace(0, kBaseHeaderSize, reinterpret_cast<const char*>(bytes.data()), kBaseHeaderSize);
  WriteFile(base_path + ".sqd", data);
  WriteFile(base_path + ".sqi", index);
}

std::string MessageHeaderBytes(uint32_t attr, const std::string& from, const std::string& to,
                               const std::string& subject, uint32_t uid) {
  // Zeroed first, so every field not passed stays 0.
  uint8_t bytes[kMessageHeaderSize] = {};
  EncodeFixed32(bytes + kAttrOffset, attr);
  EncodeText(from, bytes + kFromOffset, kFromSize);
  EncodeText(to, bytes + kToOffset, kToSize);
  EncodeText(subject, bytes + kSubjectOffset, kSubjectSize);
  EncodeFixed32(bytes + kUidOffset, uid);
  return std::string(reinterpret_cast<const char*>(bytes), kMessageHeaderSize);
}

std::string FileBytes(const std::string& path) { return ReadFile(path); }

uint32_t FileU32(const std::string& path, uint64_t offset) {
  std::string bytes = FileBytes(path);
  // A read past the end returns a fixed marker instead of failing, so the comparison in the test
  // fails without a crash.
  if (offset + 4 > bytes.size()) return 0xDEADBEEF;
  return DecodeFixed32(bytes.data() + offset);
}

uint16_t FileU16(const std::string& path, uint64_t offset) {
  std::string bytes = FileBytes(path);
  if (offset + 2 > bytes.size()) return 0xDEAD;
  return DecodeFixed16(bytes.data() + offset);
}

namespace {

void PutBytes(const std::string& path, uint64_t offset, const uint8_t* bytes, size_t n) {
  // Opening for reading and writing does not truncate, so the bytes around the write stay; a
  // missing file is not created.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

}  // namespace

void PutFileU32(const std::string& path, uint64_t offset, uint32_t value) {
  uint8_t bytes[4];
  EncodeFixed32(bytes, value);
  PutBytes(path, offset, bytes, 4);
}

void PutFileU16(const std::string& path, uint64_t offset, uint16_t value) {
  uint8_t bytes[2];
  EncodeFixed16(bytes, value);
  PutBytes(path, offset, bytes, 2);
}

void FlipFileByte(const std::string& path, uint64_t offset) {
  std::string bytes = FileBytes(path);
  // at() throws when the offset is past the end.
  uint8_t byte = static_cast<uint8_t>(~static_cast<uint8_t>(bytes.at(offset)));
  PutBytes(path, offset, &byte, 1);
}

// The result is ignored; a size past the end lengthens the file with zero bytes.
void CutFile(const std::string& path, uint64_t size) {
  (void)!truncate(path.c_str(), static_cast<off_t>(size));
}

}  // namespace morvex::testing
