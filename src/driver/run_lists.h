// The program-wide lists of one run, owned by the driver; `g` points at them
// while they exist.
//
// They are created, in this order, before the configuration is read:
// AreaList, FileAreaList, RequestAreaList, MessageFilterList, FileFilterList,
// WrittenAreaList; TemplateVariableList after it. They are destroyed at the
// end of the run, normal or early, in the shutdown order: TemplateVariableList,
// WrittenAreaList, MessageFilterList, FileFilterList, RequestAreaList (emptied
// first: its entries belong to FileAreaList), AreaList, FileAreaList, then the
// templates of the configuration. Destroying AreaList disposes of the areas,
// and with them of every message base still open, so the driver destroys the
// lists before the end-of-run log line is written.
//
// The element types of the area, request, filter and template variable lists
// come with the areas, filters and templates: each is added here as a
// std::unique_ptr member at the place its comment marks, created in the
// constructor and destroyed in Destroy() at its place in the order.
#ifndef MORVEX_DRIVER_RUN_LISTS_H_
#define MORVEX_DRIVER_RUN_LISTS_H_

#include <memory>

#include "areas/area_list.h"
#include "files/file_filter.h"
#include "files/template_variables.h"
#include "filters/message_filter.h"
#include "support/collection.h"

namespace morvex {

class RunLists {
 public:
  // Creates the lists up to WrittenAreaList (limit and delta 10 / 10) and
  // points g at them.
  RunLists();
  // Destroy().
  ~RunLists();
  RunLists(const RunLists&) = delete;
  RunLists& operator=(const RunLists&) = delete;

  // TemplateVariableList, created after the configuration has been read and
  // destroyed first at the shutdown.
  void CreateTemplateVariableList();
  void DestroyTemplateVariableList();

  SortedStringCollection& written_areas() { return *written_areas_; }

  // Destroys every list in the shutdown order and clears the pointers in g;
  // safe to call twice. Never throws.
  void Destroy() noexcept;

 private:
  std::unique_ptr<AreaList> areas_;                        // AreaList
  std::unique_ptr<FileAreaList> file_areas_;               // FileAreaList
  std::unique_ptr<RequestAreaList> request_areas_;         // RequestAreaList, refers only
  std::unique_ptr<MessageFilterList> message_filters_;     // MessageFilterList
  std::unique_ptr<FileFilterList> file_filters_;           // FileFilterList (10 / 10)
  std::unique_ptr<SortedStringCollection> written_areas_;  // WrittenAreaList
  // TemplateVariableList (sorted by name, 50 / 50)
  std::unique_ptr<TemplateVariableList> template_variables_;
};

}  // namespace morvex

#endif  // MORVEX_DRIVER_RUN_LISTS_H_
