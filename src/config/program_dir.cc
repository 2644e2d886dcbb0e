#include "config/program_dir.h"

#include "config/globals.h"

namespace morvex {

std::string InProgramDir(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  return g.program_dir + std::string(name);
}

}  // namespace morvex
