/*
 * Reads and writes the zone:net/node.point text of an address: ParseAddress cuts the text at ':',
 * '/' and '.' in turn, and FormatAddress builds the same form back, leaving out a point of 0.
 */
#include "msgbase/message_address.h"

#include "msgbase/header_text.h"
#include "support/text.h"

namespace morvex {

using header_text::CutAt;
using header_text::ReadUnsigned16;

void ParseAddress(std::string_view text, FidoAddress* address) {
  if (text.find(':') == std::string_view::npos || text.find('/') == std::string_view::npos) {
    return;
  }
  // A piece that is blank after trimming leaves its field as it was, so " 2: /100" keeps the old
  // net. The point is always assigned, and it becomes 0 when blank.
  const auto set_field = [](std::string_view piece, uint16_t* field) {
    const std::string_view trimmed = TrimBlanksView(piece);
    if (!trimmed.empty()) *field = ReadUnsigned16(trimmed);
  };
  std::string_view rest;
  set_field(CutAt(text, ':', &rest), &address->zone);
  set_field(CutAt(rest, '/', &rest), &address->net);
  set_field(CutAt(rest, '.', &rest), &address->node);
  const std::string_view point = TrimBlanksView(rest);
  address->point = point.empty() ? 0 : ReadUnsigned16(point);
}

std::string FormatAddress(const FidoAddress& address) {
  std::string text = std::to_string(address.zone);
  text += ':';
  text += std::to_string(address.net);
  text += '/';
  text += std::to_string(address.node);
  if (address.point != 0) {
    text += '.';
    text += std::to_string(address.point);
  }
  return text;
}

}  // namespace morvex
