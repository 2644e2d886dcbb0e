// The LoraBBS configuration files Morvex reads areas from: the parts of
// their layout it uses. Numbers are little-endian; texts are zero-terminated
// within their field (a field without a zero byte ends with the field).
//
// Config.Dat, the system configuration: only its first kConfigReadSize bytes
// are read.
//   2     sys_path[40]   system path; SysMsg.Dat and SysFile.Dat are
//                        appended to it directly
//   3077  alias[]        the system's addresses, 14 bytes each: zone, net,
//                        node, point as 16-bit words, then fakenet and a
//                        domain pointer (unused)
// (LoraBBS 2.41 keeps its live address table at 7627, beyond the bytes
// read; the table at 3077 is then a stale copy or zeros.)
//
// SysMsg.Dat, one 512-byte record per message board:
//   0     msg_name[70]   board name (the area's description)
//   72    msg_path[40]   path of the message base
//   112   origin[56]     origin text
//   168   flags          bit 0 echomail, bit 1 netmail, bit 6 Squish format
//   171   echotag[32]    echo tag (the area's tag)
//   203   pip_board      16 bits, not 0 for a Pip board
//   205   quick_board    8 bits, not 0 for a Hudson board
//   216   use_alias      8 bits, index into the address table
//   483   gold_board     16 bits, not 0 for a Goldbase board
//
// SysFile.Dat, one 640-byte record per file area:
//   0     file_name[70]  area name (the description)
//   112   filepath[40]   download directory
//   152   filelist[50]   file list; empty for Files.BBS in the directory
//   235   short_name[13] tag, padded with blanks
#ifndef MORVEX_AREAS_LORA_FORMAT_H_
#define MORVEX_AREAS_LORA_FORMAT_H_

#include <cstddef>

namespace morvex::lora {

// A text field: offset and width.
struct TextField {
  std::size_t offset;
  std::size_t width;
};

// Config.Dat
inline constexpr char kConfigFileName[] = "Config.Dat";
inline constexpr std::size_t kConfigReadSize = 4156;
inline constexpr TextField kSystemPath{2, 40};
inline constexpr std::size_t kAddressTable = 3077;
inline constexpr std::size_t kAddressEntrySize = 14;
inline constexpr std::size_t kAddressUsedSize = 8;  // zone, net, node, point

// SysMsg.Dat
inline constexpr char kMessageBoardFileName[] = "SysMsg.Dat";
inline constexpr std::size_t kMessageBoardSize = 512;
inline constexpr TextField kBoardName{0, 70};
inline constexpr TextField kBoardPath{72, 40};
inline constexpr TextField kBoardOrigin{112, 56};
inline constexpr std::size_t kBoardFlags = 168;
inline constexpr unsigned kFlagEchomail = 0x01;
inline constexpr unsigned kFlagNetmail = 0x02;
inline constexpr unsigned kFlagSquish = 0x40;
inline constexpr TextField kBoardEchoTag{171, 32};
inline constexpr std::size_t kBoardPipNumber = 203;     // 16 bits
inline constexpr std::size_t kBoardHudsonNumber = 205;  // 8 bits
inline constexpr std::size_t kBoardAddressIndex = 216;  // 8 bits
inline constexpr std::size_t kBoardGoldNumber = 483;    // 16 bits

// SysFile.Dat
inline constexpr char kFileAreaFileName[] = "SysFile.Dat";
inline constexpr std::size_t kFileAreaSize = 640;
inline constexpr TextField kFileAreaName{0, 70};
inline constexpr TextField kFileAreaPath{112, 40};
inline constexpr TextField kFileAreaList{152, 50};
inline constexpr TextField kFileAreaTag{235, 13};

}  // namespace morvex::lora

#endif  // MORVEX_AREAS_LORA_FORMAT_H_
