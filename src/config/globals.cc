#include "config/globals.h"

namespace morvex {

Globals g;

}  // namespace morvex
