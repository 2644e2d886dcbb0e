/*
 * Builds a *.MSG file image field by field at fixed offsets of a zeroed 190-byte header, and reads
 * words and date stamps back out of an image. Header bytes that no field covers stay zero.
 */
#include "testutil/msg_file_image.h"

#include <algorithm>

namespace morvex::testing {
namespace {

void PutWord(std::string* image, size_t offset, uint16_t value) {
  (*image)[offset] = static_cast<char>(value & 0xFF);
  (*image)[offset + 1] = static_cast<char>(value >> 8);
}

void PutText(std::string* image, size_t offset, size_t size, const std::string& text) {
  // At most size - 1 bytes are copied, so each text field keeps a closing NUL, and the replaced
  // span matches the text copied, so the image length never changes.
  image->replace(offset, std::min(text.size(), size - 1), text.substr(0, size - 1));
}

void PutStamp(std::string* image, size_t offset, const MessageDate& date) {
  if (date.year == 0) return;
  // DOS packing puts years since 1980 in bits 9-15, the month in bits 5-8 and the day in bits 0-4:
  // year 1996, month 3, day 5 gives 16<<9 | 3<<5 | 5 = 8293.
  PutWord(image, offset,
          static_cast<uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day));
  PutWord(image, offset + 2,
          static_cast<uint16_t>(date.hour << 11 | date.minute << 5 | date.second / 2));
}

}  // namespace

std::string MsgFileImage(const MsgFileFields& fields) {
  std::string image(190, '\0');
  PutText(&image, 0, 36, fields.from);
  PutText(&image, 36, 36, fields.to);
  PutText(&image, 72, 72, fields.subject);
  PutText(&image, 144, 20, fields.date);
  PutWord(&image, 166, fields.dest_node);
  PutWord(&image, 168, fields.orig_node);
  PutWord(&image, 172, fields.orig_net);
  PutWord(&image, 174, fields.dest_net);
  PutStamp(&image, 176, fields.written);
  PutStamp(&image, 180, fields.arrived);
  PutWord(&image, 186, fields.attr);
  return image + fields.text + '\0';
}

uint16_t WordAt(const std::string& image, size_t offset) {
  return static_cast<uint16_t>(static_cast<unsigned char>(image[offset]) |
                               (static_cast<unsigned char>(image[offset + 1]) << 8));
}

MessageDate StampAt(const std::string& image, size_t offset) {
  const uint16_t date = WordAt(image, offset);
  const uint16_t time = WordAt(image, offset + 2);
  return {static_cast<uint16_t>(date & 0x1F),        static_cast<uint16_t>(date >> 5 & 0x0F),
          static_cast<uint16_t>(1980 + (date >> 9)), static_cast<uint16_t>(time >> 11),
          static_cast<uint16_t>(time >> 5 & 0x3F),   static_cast<uint16_t>((time & 0x1F) * 2)};
}

}  // namespace morvex::testing
