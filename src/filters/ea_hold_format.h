// The layout of the hold file that eautil writes when it splits the user
// extended attributes off a file (eautil FILE HOLD /s) and reads when it puts
// them back (eautil FILE HOLD /j). The file travels uuencoded beside the file
// it belongs to, so it is plain bytes with no alignment and no padding; all
// numbers are unsigned little-endian.
//
//   offset  size  field
//   0       6     magic "MVXEA1" (the last character is the layout version)
//   6       4     number of attributes that follow
//   then for each attribute, back to back:
//           2     name length N (6..255)
//           N     name: "user." and at least one more byte, no NUL byte
//           4     value length V (0..65536)
//           V     value, any bytes
//
// Nothing follows the last attribute. A name appears at most once. A file
// that breaks any of these rules (another magic, a length past the end,
// bytes left over) is refused whole.
#ifndef MORVEX_FILTERS_EA_HOLD_FORMAT_H_
#define MORVEX_FILTERS_EA_HOLD_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvex::ea_hold_format {

inline constexpr std::string_view kMagic = "MVXEA1";
inline constexpr size_t kMagicSize = 6;
inline constexpr size_t kCountSize = 4;
inline constexpr size_t kHeaderSize = kMagicSize + kCountSize;

inline constexpr size_t kNameLengthSize = 2;
inline constexpr size_t kValueLengthSize = 4;
// The smallest record: a name of 6 bytes ("user.x") and an empty value.
inline constexpr size_t kMinRecordSize = kNameLengthSize + 6 + kValueLengthSize;

inline constexpr size_t kMaxNameLength = 255;
// Linux keeps at most 64 KiB in one attribute value.
inline constexpr uint32_t kMaxValueLength = 65536;

}  // namespace morvex::ea_hold_format

#endif  // MORVEX_FILTERS_EA_HOLD_FORMAT_H_
