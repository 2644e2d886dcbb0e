// Message areas read from an AREAS.BBS file, the area list that echomail
// tossers share:
//
//   ; comments                        (";" lines, anywhere)
//   System name ! Sysop               (the first other line: skipped)
//   $/msg/squish/general  GENERAL  2:123/4 5 6
//   /msg/fido/local       LOCAL
//   #$/msg/passthru       PASSTHRU 2:123/4
//
// Each area line is a path, a tag and further words (the nodes, the options
// of some tossers), which are ignored. A path beginning with "$" is a Squish
// base (the "$" removed), any other a *.MSG directory; every area is an echo
// area whose description is its tag. A passthru area (path beginning with
// "#", also after the "$") has no base of its own and is skipped, as is a
// line without a tag.
#ifndef MORVEX_AREAS_AREAS_BBS_H_
#define MORVEX_AREAS_AREAS_BBS_H_

#include <string>

namespace morvex {

// Adds the areas of the AREAS.BBS file `name` (a relative name lies in
// ProgramDir) to AreaList; a tag defined already is reported (message 13)
// and the earlier definition stays. While it reads, ConfigLocation names the
// line (message 12 with the file name, then the line number). A file that
// cannot be read is fatal (messages 11 and 3).
void ReadAreasBbs(const std::string& name);

}  // namespace morvex

#endif  // MORVEX_AREAS_AREAS_BBS_H_
