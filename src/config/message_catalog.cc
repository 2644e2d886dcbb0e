// Placeholder body so that the rest of the program links while the message
// lookup is being written; replaced by the real lookup.
#include "config/message_catalog.h"

namespace morvex {

std::string Params(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view p : parts) {
    if (!first) out.push_back('\f');
    out.append(p);
    first = false;
  }
  return out;
}

std::string MessageText(int number, std::string_view params) {
  return "#" + std::to_string(number) + " " + std::string(params);
}

void CloseMessageFile() {}

}  // namespace morvex
