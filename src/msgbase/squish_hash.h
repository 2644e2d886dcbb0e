// The hash of an addressee name that every Squish index record carries, so
// that mail readers find a user's messages without reading the frames.
#ifndef MORVEX_MSGBASE_SQUISH_HASH_H_
#define MORVEX_MSGBASE_SQUISH_HASH_H_

#include <cstdint>
#include <string_view>

namespace morvex {

// The published Squish hash: for each byte (A..Z taken in lower case, bytes
// above 127 as their unsigned value) h = (h << 4) + c; then the top four bits
// g, when set, are ORed back in at bit 4 and kept (an OR where similar hashes
// use XOR). The result has its high bit clear.
uint32_t SquishHash(std::string_view name);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_SQUISH_HASH_H_
