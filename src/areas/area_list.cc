/*
 * Turns area name patterns into a mode and a text, and feeds definition lines into the global
 * message and file area lists. ParsePattern and Matches back the SelectAreas templates of the
 * header. AddArea and AddFileArea parse a line, check its tag against the target list, and then
 * insert it, drop it or replace the earlier area; the Keep choice and the duplicate message
 * separate configuration lines from those of other software.
 */
#include "areas/area_list.h"

#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"

namespace morvex {

namespace area_list_internal {

PatternMode ParsePattern(std::string_view pattern, std::string* text) {
  *text = UpperCase(pattern);
  // Checked before the first character is read, so the indexing below always has a character.
  if (text->empty()) FatalError(g.config_location, MessageText(kMsgEmptyAreaPattern, pattern));
  PatternMode mode = PatternMode::kExact;
  // "*ECHO*" ends in mode kContains with text ECHO, and "ECHO*" ends in kPrefix; a lone "*" ends
  // in kSuffix with an empty text, which every tag ends with.
  if ((*text)[0] == '*') {
    text->erase(0, 1);
    mode = PatternMode::kSuffix;
  }
  if (!text->empty() && text->back() == '*') {
    text->pop_back();
    mode = mode == PatternMode::kExact ? PatternMode::kPrefix : PatternMode::kContains;
  }
  // A star left after the ends are stripped, as in "A*B", is fatal.
  if (text->find('*') != std::string::npos) {
    FatalError(g.config_location, MessageText(kMsgStarInsideAreaPattern, pattern));
  }
  return mode;
}

bool Matches(std::string_view upper_tag, PatternMode mode, std::string_view text) {
  switch (mode) {
    case PatternMode::kExact:
      return upper_tag == text;
    case PatternMode::kPrefix:
      return upper_tag.starts_with(text);
    case PatternMode::kSuffix:
      return upper_tag.ends_with(text);
    case PatternMode::kContains:
      return upper_tag.find(text) != std::string_view::npos;
  }
  return false;
}

}  // namespace area_list_internal

namespace {

enum class Keep { kLater, kEarlier };

std::unique_ptr<Area> ParseArea(std::string_view line) {
  auto area = std::make_unique<Area>();
  if (!area->ParseDefinition(line)) {
    // A definition that does not parse stops the run under the current configuration location.
    FatalError(g.config_location, DefinitionErrorText(area->error_code));
  }
  return area;
}

void AddArea(std::string_view line, Keep keep) {
  std::unique_ptr<Area> area = ParseArea(line);
  AreaList& list = *g.area_list;
  int index;
  if (list.Search(area->tag, &index)) {
    ReportError(g.config_location, MessageText(kMsgAreaDefinedTwice, area->tag));
    if (keep == Keep::kEarlier) return;
    // The earlier area at index is removed by AtFree; the list owns its areas.
    list.AtFree(index);
  }
  // The list takes ownership from here.
  list.Insert(area.release());
}

// `duplicate_message` is kMsgFileAreaDefinedTwice for FILEAREA lines,
// kMsgFileAreaEntryIgnored for other software's.
void AddFileArea(std::string_view text, int duplicate_message) {
  auto area = std::make_unique<FileArea>();
  // A file area that does not parse is dropped, with nothing reported here.
  if (!area->ParseDefinition(text)) return;
  FileAreaList& list = *g.file_area_list;
  if (list.Find(area->tag) != nullptr) {
    ReportError(g.config_location, MessageText(duplicate_message, area->tag));
    return;
  }
  list.Insert(area.release());
}

}  // namespace

void DefineArea(std::string_view line) { AddArea(line, Keep::kLater); }

void DefineFileArea(std::string_view text) { AddFileArea(text, kMsgFileAreaDefinedTwice); }

void DefineForeignArea(std::string_view line) { AddArea(line, Keep::kEarlier); }

void DefineForeignFileArea(std::string_view text) { AddFileArea(text, kMsgFileAreaEntryIgnored); }

void NoteAreaWritten(const Area& area) {
  // Nothing is noted while no WrittenAreaList exists.
  if (g.written_area_list != nullptr) g.written_area_list->Insert(area.tag);
}

void AddRequestAreas(std::string_view pattern) {
  AddSelectedAreas(*g.file_area_list, pattern, *g.request_area_list);
}

void RemoveRequestAreas(std::string_view pattern) {
  RemoveSelectedAreas(*g.file_area_list, pattern, *g.request_area_list);
}

}  // namespace morvex
