/*
 * Computes the case-folded name hash stored in each index record, with the high bit left clear for
 * the read flag.
 */
#include "msgbase/squish_hash.h"

namespace morvex {

uint32_t SquishHash(std::string_view name) {
  uint32_t hash = 0;
  for (char ch : name) {
    uint32_t c = static_cast<uint8_t>(ch);
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    hash = (hash << 4) + c;
    uint32_t top = hash & 0xF0000000u;
    if (top != 0) hash |= (top >> 24) | top;
  }
  return hash & 0x7FFFFFFFu;
}

}  // namespace morvex
