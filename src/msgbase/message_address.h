// FidoNet addresses in the text form messages and the configuration write
// them: "zone:net/node.point".
#ifndef MORVEX_MSGBASE_MESSAGE_ADDRESS_H_
#define MORVEX_MSGBASE_MESSAGE_ADDRESS_H_

#include <string>
#include <string_view>

#include "support/fido_address.h"

namespace morvex {

// zone:net/node.point; text without ':' or '/' leaves *address unchanged.
void ParseAddress(std::string_view text, FidoAddress* address);
std::string FormatAddress(const FidoAddress& address);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MESSAGE_ADDRESS_H_
