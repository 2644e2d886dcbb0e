/*
 * Reads and writes the AREASWRITTENTO name list. Saving first loads the current file into the same
 * sorted collection, so names that another program added survive, and then writes the merged set
 * back.
 */
#include "driver/written_areas.h"

#include "config/config_file.h"
#include "platform/system_error.h"
#include "support/replace_file.h"
#include "support/text.h"

namespace morvex {

int LoadWrittenAreas(const std::string& file_name, SortedStringCollection* list) {
  ConfigFile file;
  if (int error = file.Open(file_name); error != 0) return error;
  std::string line;
  while (file.ReadLine(&line)) {
    if (!line.empty()) list->Insert(UpperCase(line));
  }
  return file.error();
}

int SaveWrittenAreas(const std::string& file_name, SortedStringCollection* list) {
  int error = LoadWrittenAreas(file_name, list);
  // Only a missing file is passed over; any other load error stops the save.
  if (error != 0 && !platform::IsNotFound(error)) return error;
  std::string text;
  for (const std::string& name : *list) {
    text += name;
    text += '\n';
  }
  ReplaceOptions options;
  options.rewrite_in_place = true;
  return ReplaceFile(file_name, text, options);
}

}  // namespace morvex
