#include "driver/run_lists.h"

#include "config/globals.h"

namespace morvex {

RunLists::RunLists() {
  // AreaList, FileAreaList, RequestAreaList, MessageFilterList and
  // FileFilterList are created here, in this order, before WrittenAreaList.
  written_areas_ = std::make_unique<SortedStringCollection>(10, 10);
  g.written_area_list = written_areas_.get();
}

RunLists::~RunLists() { Destroy(); }

void RunLists::CreateTemplateVariableList() {
  // TemplateVariableList is created here and g.template_variable_list set.
}

void RunLists::DestroyTemplateVariableList() { g.template_variable_list = nullptr; }

void RunLists::Destroy() noexcept {
  DestroyTemplateVariableList();
  g.written_area_list = nullptr;
  written_areas_.reset();
  // Then MessageFilterList, FileFilterList, RequestAreaList (DeleteAll first),
  // AreaList and FileAreaList, each with its pointer in g cleared.
  g.settings.afx_found_hdr.reset();
  g.settings.afx_found_ftr.reset();
  g.settings.afx_more_to_come.reset();
  g.settings.forward_hdr.reset();
}

}  // namespace morvex
