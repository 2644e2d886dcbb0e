/*
 * Converts between the bytes of a *.MSG file and a Message. DecodeMsgFile reads the header fields
 * at fixed offsets and hands the rest to Message::ParseText. EncodeMsgFile builds the header in a
 * zero-filled string, then appends kludges, lines and one NUL. The local helpers do the per-field
 * work: text fields cut to their room, and date stamps as two 16-bit DOS words.
 */
#include "msgbase/msg_file.h"

#include <algorithm>
#include <cstdint>

#include "msgbase/msg_format.h"
#include "support/coding.h"
#include "support/text.h"

namespace morvex {
namespace {

using namespace msg_format;

// A NUL-terminated header field: at most size - 1 characters, the rest of
// the field zero.
void EncodeText(std::string* image, size_t offset, size_t size, const std::string& text) {
  // Relies on the image being zero-filled already, which supplies the ending NUL and the zero
  // rest; a 40-character name in the 36-byte from field keeps 35 characters.
  const size_t length = std::min(text.size(), size - 1);
  std::copy_n(text.data(), length, image->begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string DecodeText(const char* data, size_t offset, size_t size) {
  return BufferToStr(data + offset, size);
}

void EncodeStamp(std::string* image, size_t offset, const MessageDate& date) {
  const DosDateWords words = PackDosDate(date);
  EncodeFixed16(image->data() + offset, words.date);
  EncodeFixed16(image->data() + offset + 2, words.time);
}

// The stamp at `offset` into *date when it holds a valid date.
void DecodeStamp(const char* data, size_t offset, MessageDate* date) {
  UnpackDosDate({DecodeFixed16(data + offset), DecodeFixed16(data + offset + 2)}, date);
}

}  // namespace

uint16_t MsgFileAttributes(const unsigned char* header) {
  return DecodeFixed16(header + kAttributeOffset);
}

std::unique_ptr<Message> DecodeMsgFile(const char* data, size_t size,
                                       std::unique_ptr<Message> recycled) {
  if (size < kHeaderSize) return nullptr;
  std::unique_ptr<Message> msg = MessageToReadInto(std::move(recycled));
  msg->from = DecodeText(data, kFromOffset, kFromSize);
  msg->to = DecodeText(data, kToOffset, kToSize);
  msg->subject = DecodeText(data, kSubjectOffset, kSubjectSize);
  ParseFtsDate(DecodeText(data, kDateOffset, kDateSize), &msg->date_written);
  msg->dest_addr.node = DecodeFixed16(data + kDestNodeOffset);
  msg->orig_addr.node = DecodeFixed16(data + kOrigNodeOffset);
  msg->orig_addr.net = DecodeFixed16(data + kOrigNetOffset);
  msg->dest_addr.net = DecodeFixed16(data + kDestNetOffset);
  DecodeStamp(data, kDateArrivedStampOffset, &msg->date_arrived);
  msg->attr = DecodeFixed16(data + kAttributeOffset);

  size_t text_size = size - kHeaderSize;
  // Only one final NUL is dropped: a 200-byte file ending in NUL gives 9 text bytes, and a file of
  // exactly 190 bytes gives none.
  if (text_size > 0 && data[size - 1] == '\0') --text_size;
  msg->ParseText(data + kHeaderSize, text_size, Message::ParseTarget::kLines);
  // Runs after the text is parsed, since zones and points come only from the kludges that parsing
  // found.
  msg->ApplyAddressKludges();
  return msg;
}

std::string EncodeMsgFile(const Message& msg) {
  // The exact size, reserved so that the appends below do not grow the string: one kludge of 10
  // characters and lines of 5 and 7 give 190 + 12 + 12 + 1 = 215 bytes.
  size_t size = kHeaderSize + 1;
  for (const std::string& kludge : msg.kludges) size += kludge.size() + 2;
  for (const std::string& line : msg.lines) size += line.size();

  std::string image(kHeaderSize, '\0');
  image.reserve(size);
  EncodeText(&image, kFromOffset, kFromSize, msg.from);
  EncodeText(&image, kToOffset, kToSize, msg.to);
  EncodeText(&image, kSubjectOffset, kSubjectSize, msg.subject);
  EncodeText(&image, kDateOffset, kDateSize, FormatFtsDate(msg.date_written));
  EncodeFixed16(image.data() + kDestNodeOffset, msg.dest_addr.node);
  EncodeFixed16(image.data() + kOrigNodeOffset, msg.orig_addr.node);
  EncodeFixed16(image.data() + kOrigNetOffset, msg.orig_addr.net);
  EncodeFixed16(image.data() + kDestNetOffset, msg.dest_addr.net);
  EncodeStamp(&image, kDateWrittenStampOffset, msg.date_written);
  EncodeStamp(&image, kDateArrivedStampOffset, msg.date_arrived);
  EncodeFixed16(image.data() + kAttributeOffset, static_cast<uint16_t>(msg.attr & 0xFFFF));
  // Times read, cost, reply to and next reply stay 0.

  for (const std::string& kludge : msg.kludges) {
    image += '\x01';
    image += kludge;
    image += '\r';
  }
  for (const std::string& line : msg.lines) image += line;
  image += '\0';
  return image;
}

}  // namespace morvex
