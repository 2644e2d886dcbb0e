// Areas read from the configuration of a LoraBBS installation: its message
// boards (SysMsg.Dat) and file areas (SysFile.Dat), found through the system
// path of its Config.Dat (layouts in lora_format.h).
//
// Message boards: a Squish or *.MSG board with an echo tag and a path becomes
// an AREADEF area: the tag, the board name as description, echo (flag bit
// 0), netmail (bit 1) or local kind, the path, the board's origin text, and
// the address of the board's entry in the address table. Hudson, Pip and
// Goldbase boards, boards without an echo tag (the stock netmail board has
// none) and boards without a path are skipped without a report.
//
// The board's address: an entry that lies beyond the bytes read from
// Config.Dat (index 77 and above, or a short file) or that is all zero (an
// address not configured, as in a LoraBBS 2.41 configuration, whose live
// table lies beyond the bytes read) gives the board no address of its own:
// it uses the main address.
//
// File areas: a record with a tag (blanks trimmed) and a download directory
// becomes a FILEAREA: the tag, the area name as description, the record's
// list or else Files.BBS in the download directory, the download directory.
//
// Double quotes inside a board name, area name or origin text become single
// quotes, so that the text stays one quoted field of the definition.
//
// Records are read one after another to the end of the file; a last record
// cut short (a file whose size is not a multiple of the record size) is
// ignored, as LoraBBS itself ignores it.
#ifndef MORVEX_AREAS_LORA_CONFIG_H_
#define MORVEX_AREAS_LORA_CONFIG_H_

#include <string>

namespace morvex {

// Adds the message areas and file areas of the LoraBBS installation whose
// Config.Dat lies in `directory` (a relative name lies in ProgramDir) to
// AreaList and FileAreaList; a tag defined already is reported (message 13,
// or 96 for file areas) and the earlier definition stays. While it reads,
// ConfigLocation names the record (message 5 with the file name, then the
// record number). A file that cannot be opened is fatal (message 2, 4 or 95,
// with 3); a read error too (message 211).
void ReadLoraConfig(const std::string& directory);

}  // namespace morvex

#endif  // MORVEX_AREAS_LORA_CONFIG_H_
