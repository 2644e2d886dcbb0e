// Layout of a language message file (MorvexFr.Msg, MorvexEn.Msg, MorvexDe.Msg).
//
// The file keeps the OS/2 message-file layout, all numbers little-endian:
//
//   offset  size       content
//   0       1          not examined (the compiler writes 0xFF)
//   1       7          signature "MKMSGF" and a NUL
//   8       3          component identifier (the compiler writes "MVX")
//   11      2          count: number of messages in the file
//   13      2          first: number of the first message
//   15      16         not examined (zero)
//   31      2 x count  index: for each number from first to first + count - 1,
//                      the 16-bit offset of its entry from the start of the file
//   entry   1          type letter; "?" marks a number without text
//   entry+1 ...        text, in code page 850
//   ...     2          CR LF closing the text
//
// An entry runs from its offset to the next entry's offset; the last entry runs
// to the end of the file. The text is the entry without its type letter and its
// closing CR LF, and is at most 255 characters long.
#ifndef MORVEX_CONFIG_MESSAGE_FILE_FORMAT_H_
#define MORVEX_CONFIG_MESSAGE_FILE_FORMAT_H_

#include <cstddef>

namespace morvex::message_file {

inline constexpr std::size_t kSignatureOffset = 1;
inline constexpr char kSignature[] = "MKMSGF";  // stored with its NUL: 7 bytes
inline constexpr std::size_t kSignatureSize = 7;
inline constexpr std::size_t kComponentOffset = 8;
inline constexpr std::size_t kComponentSize = 3;
inline constexpr std::size_t kCountOffset = 11;
inline constexpr std::size_t kFirstOffset = 13;
inline constexpr std::size_t kReservedOffset = 15;
inline constexpr std::size_t kReservedSize = 16;
inline constexpr std::size_t kIndexOffset = 31;
inline constexpr std::size_t kIndexEntrySize = 2;

// Offsets in the index are 16-bit: no entry may start beyond this.
inline constexpr std::size_t kMaxEntryOffset = 0xFFFF;

inline constexpr char kUndefinedType = '?';
inline constexpr std::size_t kMaxTextLength = 255;
inline constexpr char kEntryEnd[] = "\r\n";
inline constexpr std::size_t kEntryEndSize = 2;

// Parameters %1 to %9 are filled in by the lookup.
inline constexpr int kMaxParameters = 9;

}  // namespace morvex::message_file

#endif  // MORVEX_CONFIG_MESSAGE_FILE_FORMAT_H_
