/*
 * Owns the program-wide lists of one run and mirrors each one into its pointer in g, so the rest
 * of the program reaches the lists through g while RunLists keeps ownership. The constructor
 * creates them, CreateTemplateVariableList adds the last one once the configuration is read, and
 * Destroy clears each g pointer before its list goes, so nothing reaches a list while it is being
 * destroyed.
 */
#include "driver/run_lists.h"

#include "config/globals.h"

namespace morvex {

RunLists::RunLists() {
  areas_ = std::make_unique<AreaList>();
  g.area_list = areas_.get();
  file_areas_ = std::make_unique<FileAreaList>();
  g.file_area_list = file_areas_.get();
  request_areas_ = std::make_unique<RequestAreaList>();
  g.request_area_list = request_areas_.get();
  message_filters_ = std::make_unique<MessageFilterList>();
  g.message_filter_list = message_filters_.get();
  file_filters_ = std::make_unique<FileFilterList>();
  g.file_filter_list = file_filters_.get();
  written_areas_ = std::make_unique<SortedStringCollection>(10, 10);
  g.written_area_list = written_areas_.get();
}

RunLists::~RunLists() { Destroy(); }

void RunLists::CreateTemplateVariableList() {
  template_variables_ = std::make_unique<TemplateVariableList>();
  g.template_variable_list = template_variables_.get();
}

void RunLists::DestroyTemplateVariableList() {
  g.template_variable_list = nullptr;
  template_variables_.reset();
}

// Resetting an empty pointer does nothing, which is what lets the destructor call Destroy again
// after an explicit call.
void RunLists::Destroy() noexcept {
  DestroyTemplateVariableList();
  g.written_area_list = nullptr;
  written_areas_.reset();
  g.message_filter_list = nullptr;
  message_filters_.reset();
  // A file filter closes the announcement area it still holds open (a run
  // ended in the middle of the stage), so it goes before AreaList.
  g.file_filter_list = nullptr;
  file_filters_.reset();
  g.request_area_list = nullptr;
  // Emptied before it goes, since its entries belong to FileAreaList; the check skips this on a
  // second call, when the list is already gone.
  if (request_areas_) request_areas_->DeleteAll();
  request_areas_.reset();
  g.area_list = nullptr;
  areas_.reset();
  g.file_area_list = nullptr;
  file_areas_.reset();
  g.settings.afx_found_hdr.reset();
  g.settings.afx_found_ftr.reset();
  g.settings.afx_more_to_come.reset();
  g.settings.forward_hdr.reset();
}

}  // namespace morvex
