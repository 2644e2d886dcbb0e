// The INITPTR run: everything present counts as seen, so that a newly
// installed system does not take its whole history for new. It runs instead
// of the stages of a normal run.
//
// It lives with the file filters because it rebuilds their known-files list
// (files/known_files.h), which the area layer below cannot reach.
#ifndef MORVEX_FILES_INITIALISE_POINTERS_H_
#define MORVEX_FILES_INITIALISE_POINTERS_H_

namespace morvex {

// Shows message 157, then:
//  - sets, in every message area, the last-read index of the user number the
//    message filters use (FIDOUSERNO for *.MSG areas, SQUISHUSERNO for
//    Squish areas) to the number of messages. An area whose base cannot be
//    opened is reported (157 / 36) and keeps its index; an index that cannot
//    be stored is reported (27 / 16);
//  - rebuilds the known-files list "Morvex.KF" in ProgramDir from the files
//    of every file area as they are now (a name in two areas counts once,
//    from the area first by name) and writes it safely; a failure to write
//    it ends the run (114 / 115) with the old file left in place. A file
//    area whose list or directory cannot be read is reported (157 / 254 or
//    255, files/file_area_reading.h); the list then keeps the old records
//    whose names no area read holds.
void InitialisePointers();

}  // namespace morvex

#endif  // MORVEX_FILES_INITIALISE_POINTERS_H_
