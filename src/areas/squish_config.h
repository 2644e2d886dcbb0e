// Message areas read from the configuration of a Squish-style echomail
// tosser (SQUISH.CFG):
//
//   ; comment
//   Address   2:123/4
//   AreasBBS  /etc/fido/areas.bbs
//   NetArea   NETMAIL   /msg/netmail        -p2:123/4.1
//   EchoArea  GENERAL   /msg/general  -$ -$m500  2:123/5 6
//   LocalArea SYSOP     /msg/sysop    -f
//
// One keyword per line, compared in upper case; other keywords are ignored.
// An area line is keyword, tag, path, then options and nodes. Options are
// words of two characters or more beginning with "-", read by their second
// character, a later one overriding an earlier: F a *.MSG directory (the
// default), $ a Squish base (also -$m100 and the like), P the area's own
// address (-p2:123/4.1), 0 a passthru area, which has no base and is
// skipped. Everything else is ignored. The description of an area is its
// tag; a Squish area takes its origin from its origin file.
//
// ADDRESS: the first address of an ADDRESS line becomes the main address
// while none is set (no MAINADDRESS line before, no earlier ADDRESS line),
// so the origins of areas read afterwards carry the tosser's address; a
// MAINADDRESS line read later replaces it as usual. Further addresses (the
// AKAs) are ignored.
#ifndef MORVEX_AREAS_SQUISH_CONFIG_H_
#define MORVEX_AREAS_SQUISH_CONFIG_H_

#include <string>

namespace morvex {

// Adds the areas of the Squish configuration `name` (a relative name lies
// in ProgramDir) to AreaList, reading an AREASBBS file named in it at once;
// a tag defined already is reported (message 13) and the earlier definition
// stays. While it reads, ConfigLocation names the line (message 12 with the
// file name, then the line number). A file that cannot be read is fatal
// (messages 93 and 3).
void ReadSquishConfig(const std::string& name);

}  // namespace morvex

#endif  // MORVEX_AREAS_SQUISH_CONFIG_H_
