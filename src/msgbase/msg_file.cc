#include "msgbase/msg_file.h"

#include <algorithm>
#include <cstdint>

#include "msgbase/msg_format.h"
#include "support/text.h"

namespace morvex {
namespace {

using namespace msg_format;

uint16_t DecodeWord(const unsigned char* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void EncodeWord(std::string* image, size_t offset, uint16_t value) {
  (*image)[offset] = static_cast<char>(value & 0xFF);
  (*image)[offset + 1] = static_cast<char>(value >> 8);
}

// A NUL-terminated header field: at most size - 1 characters, the rest of
// the field zero.
void EncodeText(std::string* image, size_t offset, size_t size, const std::string& text) {
  const size_t length = std::min(text.size(), size - 1);
  std::copy_n(text.data(), length, image->begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string DecodeText(const char* data, size_t offset, size_t size) {
  return BufferToStr(data + offset, size);
}

}  // namespace

uint16_t MsgFileAttributes(const unsigned char* header) {
  return DecodeWord(header, kAttributeOffset);
}

std::unique_ptr<Message> DecodeMsgFile(const char* data, size_t size,
                                       std::unique_ptr<Message> recycled) {
  if (size < kHeaderSize) return nullptr;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::unique_ptr<Message> msg = MessageToReadInto(std::move(recycled));
  msg->from = DecodeText(data, kFromOffset, kFromSize);
  msg->to = DecodeText(data, kToOffset, kToSize);
  msg->subject = DecodeText(data, kSubjectOffset, kSubjectSize);
  ParseFtsDate(DecodeText(data, kDateOffset, kDateSize), &msg->date_written);
  msg->dest_addr.node = DecodeWord(bytes, kDestNodeOffset);
  msg->orig_addr.node = DecodeWord(bytes, kOrigNodeOffset);
  msg->orig_addr.net = DecodeWord(bytes, kOrigNetOffset);
  msg->dest_addr.net = DecodeWord(bytes, kDestNetOffset);
  msg->dest_addr.point = DecodeWord(bytes, kDestPointOffset);
  msg->orig_addr.point = DecodeWord(bytes, kOrigPointOffset);
  msg->attr = DecodeWord(bytes, kAttributeOffset);

  size_t text_size = size - kHeaderSize;
  if (text_size > 0 && data[size - 1] == '\0') --text_size;
  msg->ParseText(data + kHeaderSize, text_size, Message::ParseTarget::kLines);
  msg->ApplyAddressKludges();
  return msg;
}

std::string EncodeMsgFile(const Message& msg) {
  size_t size = kHeaderSize + 1;
  for (const std::string& kludge : msg.kludges) size += kludge.size() + 2;
  for (const std::string& line : msg.lines) size += line.size();

  std::string image(kHeaderSize, '\0');
  image.reserve(size);
  EncodeText(&image, kFromOffset, kFromSize, msg.from);
  EncodeText(&image, kToOffset, kToSize, msg.to);
  EncodeText(&image, kSubjectOffset, kSubjectSize, msg.subject);
  EncodeText(&image, kDateOffset, kDateSize, FormatFtsDate(msg.date_written));
  EncodeWord(&image, kDestNodeOffset, msg.dest_addr.node);
  EncodeWord(&image, kOrigNodeOffset, msg.orig_addr.node);
  EncodeWord(&image, kOrigNetOffset, msg.orig_addr.net);
  EncodeWord(&image, kDestNetOffset, msg.dest_addr.net);
  EncodeWord(&image, kDestZoneOffset, msg.dest_addr.zone);
  EncodeWord(&image, kOrigZoneOffset, msg.orig_addr.zone);
  EncodeWord(&image, kDestPointOffset, msg.dest_addr.point);
  EncodeWord(&image, kOrigPointOffset, msg.orig_addr.point);
  EncodeWord(&image, kAttributeOffset, static_cast<uint16_t>(msg.attr & 0xFFFF));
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
