#include "driver/stages.h"

namespace morvex {

// Each body calls its stage once that part of the program exists; until
// then the stage does nothing.

void StageInitialisePointers() {}

void StageSoupImport() {}

void StageMessageFilters() {}

void StageFileFilters() {}

void StageSoupExport() {}

}  // namespace morvex
