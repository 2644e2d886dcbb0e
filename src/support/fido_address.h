// A FidoNet address: zone, net, node, point, 16 bits each, in this order (the
// message bases store it in the same order). Zone 0 stands for "not given".
#ifndef MORVEX_SUPPORT_FIDO_ADDRESS_H_
#define MORVEX_SUPPORT_FIDO_ADDRESS_H_

#include <cstdint>

namespace morvex {

struct FidoAddress {
  uint16_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;
  friend bool operator==(const FidoAddress&, const FidoAddress&) = default;
};

}  // namespace morvex

#endif  // MORVEX_SUPPORT_FIDO_ADDRESS_H_
