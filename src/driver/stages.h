// The stages of one run, called by the main sequence (main_sequence.h) in
// its fixed order. Each stage lives in its own part of the program; these
// entry points are where the driver reaches them. A stage reports its own
// errors, ends the run with FatalError where it cannot go on, and calls
// CheckForTermination (config/run_end.h) between messages and files.
#ifndef MORVEX_DRIVER_STAGES_H_
#define MORVEX_DRIVER_STAGES_H_

#include "driver/main_sequence.h"

namespace morvex {

// INITPTR: marks every message and file present as already seen (areas/).
// With INITPTR it is the whole main sequence.
void StageInitialisePointers();
// SOUP import into the message areas (soup/), when SOUPIMPORTPATH is set.
void StageSoupImport();
// The message filters over the new messages of their areas (filters/).
void StageMessageFilters();
// The file filters and their announcements (files/).
void StageFileFilters();
// SOUP export of the gateway's local messages (soup/), when SOUPEXPORTPATH is set.
void StageSoupExport();

// The stages above and RunConfiguredCommand, as the main sequence runs them.
Stages ProgramStages();

}  // namespace morvex

#endif  // MORVEX_DRIVER_STAGES_H_
