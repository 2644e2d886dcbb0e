// The owners of the configuration keywords that the reader hands on.
#ifndef MORVEX_DRIVER_CONFIG_HOOKS_H_
#define MORVEX_DRIVER_CONFIG_HOOKS_H_

#include "config/config_hooks.h"

namespace morvex {

// The hooks the program reads its configuration with: every keyword owned by
// the areas, filters, templates and file services is wired here. A hook left
// unset stops the run with "not supported yet" when its keyword is met.
ConfigHooks ProgramConfigHooks();

}  // namespace morvex

#endif  // MORVEX_DRIVER_CONFIG_HOOKS_H_
