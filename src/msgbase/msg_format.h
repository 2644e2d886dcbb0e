// The *.MSG message file (FTS-0001 stored message) and the LastRead file of
// a *.MSG directory.
//
// A message file "N.msg" holds one message: a 190-byte header, then the text.
// All numbers are 16-bit unsigned, little-endian.
//
//   offset size field
//        0   36 from name, NUL-terminated (at most 35 characters written)
//       36   36 to name, NUL-terminated (at most 35)
//       72   72 subject, NUL-terminated (at most 71)
//      144   20 date "05 Mar 96  09:07:00", NUL-terminated (19 characters)
//      164    2 times read        (written 0, ignored when read)
//      166    2 destination node
//      168    2 origin node
//      170    2 cost              (written 0, ignored)
//      172    2 origin net
//      174    2 destination net
//      176    4 date written: a DOS date word, then a DOS time word
//      180    4 date arrived: the same; when the message was written into
//               the area
//      184    2 reply to          (written 0, ignored)
//      186    2 attribute word    (bits 0-15 of the message attributes)
//      188    2 next reply        (written 0, ignored)
//      190      text: for every kludge ^A, the kludge, CR; then the body lines
//               as stored (each with its own CR where a paragraph ends); one NUL.
//
// The two date stamps are what the other software on a FidoNet system writes
// and reads at bytes 176 to 183. Zones and points are never taken from there:
// zones come from the INTL and MSGID kludges, points from FMPT and TOPT.
//
// So a written file is 190 + sum(kludge length + 2) + sum(line length) + 1
// bytes. A reader drops one final NUL; a text of further NULs keeps them.
//
// LastRead ("lastread" when created; found in any case): one 4-byte record
// per user number n at offset 4 * n; two 16-bit words, both written with the
// message number last read, the first one read back. Missing records (the
// file too short, or a hole) count as 0, "nothing read".
#ifndef MORVEX_MSGBASE_MSG_FORMAT_H_
#define MORVEX_MSGBASE_MSG_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace morvex::msg_format {

inline constexpr size_t kFromOffset = 0;
inline constexpr size_t kFromSize = 36;
inline constexpr size_t kToOffset = 36;
inline constexpr size_t kToSize = 36;
inline constexpr size_t kSubjectOffset = 72;
inline constexpr size_t kSubjectSize = 72;
inline constexpr size_t kDateOffset = 144;
inline constexpr size_t kDateSize = 20;
inline constexpr size_t kTimesReadOffset = 164;
inline constexpr size_t kDestNodeOffset = 166;
inline constexpr size_t kOrigNodeOffset = 168;
inline constexpr size_t kCostOffset = 170;
inline constexpr size_t kOrigNetOffset = 172;
inline constexpr size_t kDestNetOffset = 174;
inline constexpr size_t kDateWrittenStampOffset = 176;
inline constexpr size_t kDateArrivedStampOffset = 180;
inline constexpr size_t kReplyToOffset = 184;
inline constexpr size_t kAttributeOffset = 186;
inline constexpr size_t kNextReplyOffset = 188;
inline constexpr size_t kHeaderSize = 190;

// The largest message file the reader accepts. FTS-0001 software keeps
// messages far below it; anything bigger is damage or an attack, refused
// with platform::kErrorFileTooBig before anything is allocated.
inline constexpr uint64_t kMaxFileSize = 16 * 1024 * 1024;

// The extension of message files: created in this spelling, found in any.
inline constexpr char kExtension[] = ".msg";
// The name of the last-read file: created in this spelling, found in any.
inline constexpr char kLastReadName[] = "lastread";
inline constexpr uint64_t kLastReadRecordSize = 4;
// The highest message number a LastRead record holds.
inline constexpr int32_t kLastReadMaxNumber = 65535;

}  // namespace morvex::msg_format

#endif  // MORVEX_MSGBASE_MSG_FORMAT_H_
