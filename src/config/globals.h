// The program-wide state of one run, in one place. The driver owns it and the
// global lists; every other component reaches it through `g`.
//
// The lists are held by pointer because their element types belong to higher
// layers (areas, filters, files); each layer includes the header of the list
// types it uses. The driver creates them before the configuration is read and
// destroys them at the end (or while unwinding after a fatal report).
#ifndef MORVEX_CONFIG_GLOBALS_H_
#define MORVEX_CONFIG_GLOBALS_H_

#include <string>
#include <vector>

#include "config/settings.h"
#include "config/version_number.h"

namespace morvex {

class AreaList;              // areas/area_list.h: message areas by tag
class FileAreaList;          // areas/area_list.h: file areas by tag
class RequestAreaList;       // areas/area_list.h: references into FileAreaList
class MessageFilterList;     // filters/message_filter.h
class FileFilterList;        // files/file_filter.h
class SortedStringCollection;  // support/collection.h: WrittenAreaList
class TemplateVariableList;  // files/template_variables.h

// The name the program signs with (default sender, PID kludge), with the
// version set in CMakeLists.txt: "Morvex 1.0.0".
inline constexpr const char kProgramId[] = "Morvex " MORVEX_VERSION;

struct Globals {
  Settings settings;
  std::string config_location = "Nowhere yet";  // ConfigLocation: heading of reports
  std::string program_dir;                      // ProgramDir: the configuration's directory
  std::string program_id = kProgramId;          // ProgramId
  std::vector<std::string> args;                // argv, argument 0 first
  int country = 33;                             // country number from the locale
  std::string date_pattern = "jj/mm/aa";        // log and template dates
  std::string time_pattern = "hh:mm:ss";        // log and template times

  AreaList* area_list = nullptr;                       // AreaList
  FileAreaList* file_area_list = nullptr;              // FileAreaList
  RequestAreaList* request_area_list = nullptr;        // RequestAreaList
  MessageFilterList* message_filter_list = nullptr;    // MessageFilterList
  FileFilterList* file_filter_list = nullptr;          // FileFilterList
  SortedStringCollection* written_area_list = nullptr; // WrittenAreaList
  TemplateVariableList* template_variable_list = nullptr;  // TemplateVariableList
};

extern Globals g;

}  // namespace morvex

#endif  // MORVEX_CONFIG_GLOBALS_H_
