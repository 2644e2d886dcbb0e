/*
 * Converts Squish records between their on-disk bytes and the structs of squish_format.h: the base
 * header, frame headers and index records. It also handles fixed-size text fields, FidoNet
 * addresses and DOS date-and-time stamps, each at the offsets the header names. A BaseHeader keeps
 * the raw bytes it was decoded from or built with, and encoding starts from them. That way the
 * bytes no field decodes, such as the base name and header length, survive a decode-change-encode
 * round trip.
 */
#include "msgbase/squish_format.h"

#include <algorithm>

#include "support/text.h"

namespace morvex::squish {
namespace {

// A DOS date keeps the year in 7 bits counted from 1980, so only years 1980 to 2107 fit.
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 1980 + 127;

}  // namespace

std::string StripExtension(const std::string& path) {
  // Strips a four-character ending made of a dot, S and Q in any case, and any last character. The
  // name must be longer than 4, so ".sqd" alone stays as it is. Example: "area.SQI" gives "area",
  // while "AREA.MSG" is returned unchanged.
  const size_t n = path.size();
  if (n > 4 && path[n - 4] == '.' && UpperChar(path[n - 3]) == 'S' &&
      UpperChar(path[n - 2]) == 'Q') {
    return path.substr(0, n - 4);
  }
  return path;
}

BaseHeader NewBaseHeader(std::string_view base_name) {
  // The raw bytes get the header length and the base name. The fields get the values of an empty
  // base: data ends right after the header, and the first identifier is 1.
  BaseHeader header;
  EncodeFixed16(&header.raw[kHeaderLengthOffset], static_cast<uint16_t>(kBaseHeaderSize));
  EncodeText(base_name, &header.raw[kBaseNameOffset], kBaseNameSize);
  header.next_uid = 1;
  header.end_of_data = kBaseHeaderSize;
  header.frame_header_size = kFrameHeaderSize;
  return header;
}

BaseHeader DecodeBaseHeader(const uint8_t* bytes) {
  BaseHeader header;
  // The whole raw header is kept first, so EncodeBaseHeader can write back the bytes no field
  // holds.
  std::copy(bytes, bytes + kBaseHeaderSize, header.raw.begin());
  header.message_count = DecodeFixed32(bytes + kMessageCountOffset);
  header.high_message = DecodeFixed32(bytes + kHighMessageOffset);
  header.skip_count = DecodeFixed32(bytes + kSkipCountOffset);
  header.next_uid = DecodeFixed32(bytes + kNextUidOffset);
  header.first_frame = DecodeFixed32(bytes + kFirstFrameOffset);
  header.last_frame = DecodeFixed32(bytes + kLastFrameOffset);
  header.first_free_frame = DecodeFixed32(bytes + kFirstFreeFrameOffset);
  header.last_free_frame = DecodeFixed32(bytes + kLastFreeFrameOffset);
  header.end_of_data = DecodeFixed32(bytes + kEndOfDataOffset);
  header.max_messages = DecodeFixed32(bytes + kMaxMessagesOffset);
  header.frame_header_size = DecodeFixed16(bytes + kFrameHeaderSizeOffset);
  return header;
}

std::array<uint8_t, kBaseHeaderSize> EncodeBaseHeader(const BaseHeader& header) {
  // Starts from the raw bytes and overwrites each decoded field, so a changed field takes effect
  // and every other byte is kept.
  std::array<uint8_t, kBaseHeaderSize> bytes = header.raw;
  uint8_t* p = bytes.data();
  EncodeFixed32(p + kMessageCountOffset, header.message_count);
  EncodeFixed32(p + kHighMessageOffset, header.high_message);
  EncodeFixed32(p + kSkipCountOffset, header.skip_count);
  EncodeFixed32(p + kNextUidOffset, header.next_uid);
  EncodeFixed32(p + kFirstFrameOffset, header.first_frame);
  EncodeFixed32(p + kLastFrameOffset, header.last_frame);
  EncodeFixed32(p + kFirstFreeFrameOffset, header.first_free_frame);
  EncodeFixed32(p + kLastFreeFrameOffset, header.last_free_frame);
  EncodeFixed32(p + kEndOfDataOffset, header.end_of_data);
  EncodeFixed32(p + kMaxMessagesOffset, header.max_messages);
  EncodeFixed16(p + kFrameHeaderSizeOffset, header.frame_header_size);
  return bytes;
}

FrameHeader DecodeFrameHeader(const uint8_t* bytes) {
  // No field is checked here; `bytes` must hold a whole frame header.
  FrameHeader frame;
  frame.signature = DecodeFixed32(bytes + kFrameSignatureOffset);
  frame.next = DecodeFixed32(bytes + kFrameNextOffset);
  frame.prev = DecodeFixed32(bytes + kFramePrevOffset);
  frame.frame_length = DecodeFixed32(bytes + kFrameLengthOffset);
  frame.message_length = DecodeFixed32(bytes + kFrameMessageLengthOffset);
  frame.control_length = DecodeFixed32(bytes + kFrameControlLengthOffset);
  frame.type = DecodeFixed16(bytes + kFrameTypeOffset);
  frame.reserved = DecodeFixed16(bytes + kFrameReservedOffset);
  return frame;
}

void EncodeFrameHeader(const FrameHeader& frame, uint8_t* bytes) {
  EncodeFixed32(bytes + kFrameSignatureOffset, frame.signature);
  EncodeFixed32(bytes + kFrameNextOffset, frame.next);
  EncodeFixed32(bytes + kFramePrevOffset, frame.prev);
  EncodeFixed32(bytes + kFrameLengthOffset, frame.frame_length);
  EncodeFixed32(bytes + kFrameMessageLengthOffset, frame.message_length);
  EncodeFixed32(bytes + kFrameControlLengthOffset, frame.control_length);
  EncodeFixed16(bytes + kFrameTypeOffset, frame.type);
  EncodeFixed16(bytes + kFrameReservedOffset, frame.reserved);
}

std::string DecodeText(const uint8_t* field, size_t size) {
  // Reads up to the first NUL, or all `size` bytes when the field holds none.
  const uint8_t* end = std::find(field, field + size, 0);
  return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

void EncodeText(std::string_view text, uint8_t* field, size_t size) {
  // Copies at most size - 1 bytes and zero-fills the rest, so the field always ends in a NUL:
  // "ABCDEFGH" into 5 bytes stores "ABCD" and one zero.
  size_t n = std::min(text.size(), size - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
  std::fill(field + n, field + size, 0);
}

FidoAddress DecodeAddress(const uint8_t* bytes) {
  FidoAddress address;
  // Eight bytes: zone, net, node and point as 16-bit values at offsets 0, 2, 4 and 6.
  address.zone = DecodeFixed16(bytes);
  address.net = DecodeFixed16(bytes + 2);
  address.node = DecodeFixed16(bytes + 4);
  address.point = DecodeFixed16(bytes + 6);
  return address;
}

void EncodeAddress(const FidoAddress& address, uint8_t* bytes) {
  EncodeFixed16(bytes, address.zone);
  EncodeFixed16(bytes + 2, address.net);
  EncodeFixed16(bytes + 4, address.node);
  EncodeFixed16(bytes + 6, address.point);
}

MessageDate DecodeDosStamp(uint32_t stamp) {
  // The low word is the date (day in bits 0-4, month in bits 5-8, years since 1980 in bits 9-15).
  // The high word is the time (halved seconds in bits 0-4, minute in bits 5-10, hour in bits
  // 11-15).
  uint32_t date = stamp & 0xFFFF;
  uint32_t time = stamp >> 16;
  MessageDate result;
  result.day = static_cast<uint16_t>(date & 0x1F);
  result.month = static_cast<uint16_t>((date >> 5) & 0x0F);
  result.year = static_cast<uint16_t>(kDosFirstYear + (date >> 9));
  // Seconds come back doubled, so they are always even: a stored 29 gives 58.
  result.second = static_cast<uint16_t>((time & 0x1F) * 2);
  result.minute = static_cast<uint16_t>((time >> 5) & 0x3F);
  result.hour = static_cast<uint16_t>(time >> 11);
  return result;
}

uint32_t EncodeDosStamp(const MessageDate& date) {
  uint32_t date_word = 0;
  // Year 0 leaves the date word 0. A year below 100 is read as 1900 plus the year, and every year
  // is clamped into 1980 to 2107. So 75 becomes 1975 and then 1980 (field 0), and 2150 becomes
  // 2107 (field 127).
  if (date.year != 0) {
    int year = date.year < 100 ? 1900 + date.year : date.year;
    year = std::clamp(year, kDosFirstYear, kDosLastYear);
    date_word = (static_cast<uint32_t>(year - kDosFirstYear) << 9) | ((date.month & 0x0Fu) << 5) |
                (date.day & 0x1Fu);
  }
  // The time is encoded even when there is no date. Odd seconds lose one (59 stores 29), and each
  // part is masked to its bit width.
  uint32_t time_word =
      ((date.hour & 0x1Fu) << 11) | ((date.minute & 0x3Fu) << 5) | ((date.second / 2u) & 0x1Fu);
  return date_word | (time_word << 16);
}

IndexRecord DecodeIndexRecord(const uint8_t* bytes) {
  // Three 32-bit fields: the frame offset, the unique identifier and the hash.
  IndexRecord record;
  record.frame_offset = DecodeFixed32(bytes + kIndexOffsetOffset);
  record.uid = DecodeFixed32(bytes + kIndexUidOffset);
  record.hash = DecodeFixed32(bytes + kIndexHashOffset);
  return record;
}

void EncodeIndexRecord(const IndexRecord& record, uint8_t* bytes) {
  EncodeFixed32(bytes + kIndexOffsetOffset, record.frame_offset);
  EncodeFixed32(bytes + kIndexUidOffset, record.uid);
  EncodeFixed32(bytes + kIndexHashOffset, record.hash);
}

}  // namespace morvex::squish
