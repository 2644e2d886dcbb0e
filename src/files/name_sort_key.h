// A quick ordering key for names folded with UpperCase, for sorting big file
// lists and directories: the byte order of folded names is CompareNoCase
// order, and most names differ within their first 16 bytes, which the key
// holds as two numbers. Comparing keys then spares a visit to the strings.
#ifndef MORVEX_FILES_NAME_SORT_KEY_H_
#define MORVEX_FILES_NAME_SORT_KEY_H_

#include <cstdint>
#include <string_view>

namespace morvex {

struct NameSortKey {
  uint64_t head = 0;  // bytes 0 to 7, the first one highest
  uint64_t tail = 0;  // bytes 8 to 15; zeros after the end of the name

  static NameSortKey Of(std::string_view folded) {
    NameSortKey key;
    for (std::size_t i = 0; i < 16 && i < folded.size(); ++i) {
      const uint64_t byte = static_cast<unsigned char>(folded[i]);
      (i < 8 ? key.head : key.tail) |= byte << (56 - 8 * (i % 8));
    }
    return key;
  }

  // Negative or positive when the names are in that order; 0 when their
  // first 16 bytes are equal (the names decide then).
  static int Compare(const NameSortKey& a, const NameSortKey& b) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    if (a.tail != b.tail) return a.tail < b.tail ? -1 : 1;
    return 0;
  }
};

}  // namespace morvex

#endif  // MORVEX_FILES_NAME_SORT_KEY_H_
