// The on-disk layout of a Squish message base, field by field.
//
// A base is three files beside each other:
//  - the data file (".sqd"): a 256-byte base header, then frames. Every frame
//    is a 28-byte frame header followed by "frame length" bytes. Message
//    frames form one doubly linked chain in message order, free frames a
//    second one. A message frame holds the 238-byte message header, the
//    control area (each kludge as ^A + text, then one NUL) and the text (the
//    body, then one NUL). "Message length" counts the bytes used: 238 +
//    control-area length + text length. Writers differ in whether the stored
//    lengths count the NULs, so readers take the whole stored area and cut it
//    at its first NUL.
//  - the index file (".sqi"): one 12-byte record per message, in message
//    order: frame offset, unique identifier, hash of the addressee. A frame
//    offset of 0 marks a message another program is still writing. Records
//    beyond the header's message count are stale and mean nothing.
//  - the last-read file (".sql"): one 4-byte unique identifier per user
//    number, at offset 4 * user number.
// All numbers are little-endian. Fields are read and written through
// support/coding.h and the helpers below, never by copying structures, and
// every byte of a header the program does not interpret is written back
// exactly as it was read.
#ifndef MORVEX_MSGBASE_SQUISH_FORMAT_H_
#define MORVEX_MSGBASE_SQUISH_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/message.h"
#include "support/coding.h"

namespace morvex::squish {

// The base name of the three files: `path` without an extension ".SQ?" in
// any case ("AREA.SQD", "area.sqi", "Area.SqL" give "AREA", "area", "Area";
// "notes.txt" stays as it is).
std::string StripExtension(const std::string& path);

// --- Base header (offset 0 of the data file) ------------------------------

inline constexpr size_t kBaseHeaderSize = 256;
inline constexpr size_t kHeaderLengthOffset = 0;  // u16, 256
inline constexpr size_t kMessageCountOffset = 4;  // u32
inline constexpr size_t kHighMessageOffset = 8;   // u32, equals the count
inline constexpr size_t kSkipCountOffset = 12;    // u32, kept by the message limit
inline constexpr size_t kHighWaterOffset = 16;    // u32, left as read
inline constexpr size_t kNextUidOffset = 20;      // u32
inline constexpr size_t kBaseNameOffset = 24;     // 80 bytes, NUL-terminated
inline constexpr size_t kBaseNameSize = 80;
inline constexpr size_t kFirstFrameOffset = 104;       // u32, 0 = none
inline constexpr size_t kLastFrameOffset = 108;        // u32
inline constexpr size_t kFirstFreeFrameOffset = 112;   // u32
inline constexpr size_t kLastFreeFrameOffset = 116;    // u32
inline constexpr size_t kEndOfDataOffset = 120;        // u32, just past the last frame
inline constexpr size_t kMaxMessagesOffset = 124;      // u32, 0 = no limit
inline constexpr size_t kKeepDaysOffset = 128;         // u16, left as read
inline constexpr size_t kFrameHeaderSizeOffset = 130;  // u16, must be 28

// The base header: the fields the program uses, over the 256 bytes as read
// (reserved bytes and unused fields travel unchanged in `raw`).
struct BaseHeader {
  std::array<uint8_t, kBaseHeaderSize> raw{};

  uint32_t message_count = 0;
  uint32_t high_message = 0;
  uint32_t skip_count = 0;
  uint32_t next_uid = 0;
  uint32_t first_frame = 0;
  uint32_t last_frame = 0;
  uint32_t first_free_frame = 0;
  uint32_t last_free_frame = 0;
  uint32_t end_of_data = 0;
  uint32_t max_messages = 0;
  uint16_t frame_header_size = 0;
};

// The header of a new, empty base named `base_name` (cut to 79 characters).
BaseHeader NewBaseHeader(std::string_view base_name);
// Fields from 256 bytes; `raw` keeps the bytes.
BaseHeader DecodeBaseHeader(const uint8_t* bytes);
// The 256 bytes: `raw` with the fields written over it.
std::array<uint8_t, kBaseHeaderSize> EncodeBaseHeader(const BaseHeader& header);

// --- Frame header (start of every frame) ----------------------------------

inline constexpr size_t kFrameHeaderSize = 28;
inline constexpr uint32_t kFrameSignature = 0xAFAE4453;
inline constexpr size_t kFrameSignatureOffset = 0;       // u32
inline constexpr size_t kFrameNextOffset = 4;            // u32, 0 = none
inline constexpr size_t kFramePrevOffset = 8;            // u32, 0 = none
inline constexpr size_t kFrameLengthOffset = 12;         // u32, room after the frame header
inline constexpr size_t kFrameMessageLengthOffset = 16;  // u32, bytes used
inline constexpr size_t kFrameControlLengthOffset = 20;  // u32
inline constexpr size_t kFrameTypeOffset = 24;           // u16
inline constexpr size_t kFrameReservedOffset = 26;       // u16

enum FrameType : uint16_t {
  kFrameMessage = 0,
  kFrameFree = 1,
  kFrameBeingWritten = 3,
};

struct FrameHeader {
  uint32_t signature = kFrameSignature;
  uint32_t next = 0;
  uint32_t prev = 0;
  uint32_t frame_length = 0;
  uint32_t message_length = 0;
  uint32_t control_length = 0;
  uint16_t type = kFrameMessage;
  uint16_t reserved = 0;
};

FrameHeader DecodeFrameHeader(const uint8_t* bytes);
void EncodeFrameHeader(const FrameHeader& frame, uint8_t* bytes);

// --- Message header (right after the frame header of a message) -----------

inline constexpr size_t kMessageHeaderSize = 238;
inline constexpr size_t kAttrOffset = 0;  // u32
inline constexpr size_t kFromOffset = 4;  // 36 bytes, NUL-terminated
inline constexpr size_t kFromSize = 36;
inline constexpr size_t kToOffset = 40;  // 36 bytes
inline constexpr size_t kToSize = 36;
inline constexpr size_t kSubjectOffset = 76;  // 72 bytes
inline constexpr size_t kSubjectSize = 72;
inline constexpr size_t kOrigAddrOffset = 148;  // zone, net, node, point: u16 each
inline constexpr size_t kDestAddrOffset = 156;
inline constexpr size_t kDateWrittenOffset = 164;  // DosStamp
inline constexpr size_t kDateArrivedOffset = 168;  // DosStamp
inline constexpr size_t kUtcOffsetOffset = 172;    // u16
inline constexpr size_t kReplyToOffset = 174;      // u32
inline constexpr size_t kRepliesOffset = 178;      // nine u32
inline constexpr size_t kRepliesSize = 36;
inline constexpr size_t kUidOffset = 214;      // u32
inline constexpr size_t kFtsDateOffset = 218;  // 20 bytes, NUL-terminated
inline constexpr size_t kFtsDateSize = 20;

// Attribute bit that says the unique identifier field holds a value; set on
// every message the program writes.
inline constexpr uint32_t kAttrUidValid = 0x20000;

// The text of a NUL-terminated field of `size` bytes (all of it when it has
// no NUL).
std::string DecodeText(const uint8_t* field, size_t size);
// Writes at most size - 1 characters of `text`, then NULs to the end of the
// field.
void EncodeText(std::string_view text, uint8_t* field, size_t size);

FidoAddress DecodeAddress(const uint8_t* bytes);
void EncodeAddress(const FidoAddress& address, uint8_t* bytes);

// DosStamp: the low word is the date (bits 0-4 day, 5-8 month, 9-15 years
// since 1980), the high word the time (bits 0-4 seconds / 2, 5-10 minutes,
// 11-15 hours). A zero stamp reads as 1980, month 0, day 0.
MessageDate DecodeDosStamp(uint32_t stamp);
// A year below 100 counts as 1900 + year; a year 0 gives a zero date word.
// Years outside 1980..2107 are held at those limits.
uint32_t EncodeDosStamp(const MessageDate& date);

// --- Index record (one per message in the index file) ---------------------

inline constexpr size_t kIndexRecordSize = 12;
inline constexpr size_t kIndexOffsetOffset = 0;  // u32 frame offset, 0 = being written
inline constexpr size_t kIndexUidOffset = 4;     // u32
inline constexpr size_t kIndexHashOffset = 8;    // u32
// High bit of the hash: the message has been read (attribute kAttrRead).
inline constexpr uint32_t kIndexHashReadBit = 0x80000000;

struct IndexRecord {
  uint32_t frame_offset = 0;
  uint32_t uid = 0;
  uint32_t hash = 0;
};

IndexRecord DecodeIndexRecord(const uint8_t* bytes);
void EncodeIndexRecord(const IndexRecord& record, uint8_t* bytes);

// --- Last-read file -------------------------------------------------------

inline constexpr size_t kLastReadRecordSize = 4;

}  // namespace morvex::squish

#endif  // MORVEX_MSGBASE_SQUISH_FORMAT_H_
