// Feeds arbitrary bytes to the configuration reader as the program's
// configuration file, with the program's own keyword owners: areas, file
// areas, filter blocks, file filter blocks and templates. A fatal report
// ends an input normally. After a configuration that reads, every template
// (the configuration's own and the headers and footers of the file filters)
// is expanded with the variables a run gives it; an expanded line never
// grows beyond 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "areas/area.h"
#include "areas/file_area.h"
#include "areas_fuzz_harness.h"
#include "config/config_reader.h"
#include "driver/config_hooks.h"
#include "files/file_filter.h"
#include "files/template_expansion.h"
#include "files/template_variables.h"

namespace {

using namespace morvex;

constexpr std::size_t kLineMax = 255;

void ExpandAndCheck(const TemplateLines& lines, const TemplateVariableList& variables) {
  std::vector<std::string> copy = lines;
  ExpandTemplate(copy, variables);
  if (copy.size() != lines.size()) abort();
  for (const std::string& line : copy) {
    if (line.size() > kLineMax) abort();
  }
}

// The variables of a run, with the first areas of the configuration, and
// a file request taken from the templates themselves, so that values may
// hold references too.
void FillVariables(TemplateVariableList& variables, const std::vector<const TemplateLines*>& all) {
  SetGlobalVariables(variables);
  if (g.area_list->Count() > 0) SetAreaVariables(variables, "Org", *g.area_list->At(0));
  if (g.file_area_list->Count() > 0) SetFileAreaVariables(variables, *g.file_area_list->At(0));
  for (const TemplateLines* lines : all) {
    if (!lines->empty()) {
      SetVariable(variables, "AfxRequest", lines->front());
      break;
    }
  }
}

void ReadAndExpand(const std::string& name) {
  ReadConfig(name, ProgramConfigHooks());
  std::vector<const TemplateLines*> all;
  for (const auto* lines : {&g.settings.afx_found_hdr, &g.settings.afx_found_ftr,
                            &g.settings.afx_more_to_come, &g.settings.forward_hdr}) {
    if (lines->has_value()) all.push_back(&lines->value());
  }
  for (const FileFilter* filter : *g.file_filter_list) {
    if (filter->header) all.push_back(&*filter->header);
    if (filter->footer) all.push_back(&*filter->footer);
  }
  TemplateVariableList variables;
  FillVariables(variables, all);
  for (const TemplateLines* lines : all) ExpandAndCheck(*lines, variables);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name =
      fuzzing::WriteScratchFile("morvex.Cfg", reinterpret_cast<const char*>(data), size);
  fuzzing::RunReader([&name] { ReadAndExpand(name); });
  return 0;
}
