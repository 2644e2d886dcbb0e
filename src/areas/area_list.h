// The lists of areas: AreaList (message areas), FileAreaList (file areas),
// RequestAreaList (the file areas searched by file requests), and the
// selections of areas by a name pattern.
//
// All are sorted by tag compared without regard to case (the code page 850
// folding table), so a tag exists once whatever its case. AreaList and
// FileAreaList own their areas; RequestAreaList and AreaSelection only refer
// to areas owned by another list.
//
// Adding a definition: a line that cannot be parsed is fatal (its definition
// error, headed by ConfigLocation). When the tag is taken already:
//  - an AREA or AREADEF line of the configuration replaces the earlier
//    definition (reported with message 13);
//  - a FILEAREA line is dropped (message 113);
//  - a definition read from another program's configuration is dropped
//    (message 13 for message areas, 96 for file areas): the first one read
//    stays in force.
#ifndef MORVEX_AREAS_AREA_LIST_H_
#define MORVEX_AREAS_AREA_LIST_H_

#include <memory>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "areas/file_area.h"
#include "support/collection.h"

namespace morvex {

// Message areas by tag; owns them.
class AreaList : public NameKeyedCollection<Area, &Area::tag> {
 public:
  AreaList() : NameKeyedCollection(40, 40, Ownership::kOwnsItems) {}
};

// File areas by tag; owns them.
class FileAreaList : public NameKeyedCollection<FileArea, &FileArea::tag> {
 public:
  FileAreaList() : NameKeyedCollection(40, 40, Ownership::kOwnsItems) {}
};

// File areas of FileAreaList searched by file requests; owns nothing.
class RequestAreaList : public NameKeyedCollection<FileArea, &FileArea::tag> {
 public:
  RequestAreaList() : NameKeyedCollection(40, 40, Ownership::kRefersOnly) {}
};

// Areas of another list chosen by a name pattern; owns nothing.
template <typename T>
class AreaSelection : public NameKeyedCollection<T, &T::tag> {
 public:
  AreaSelection() : NameKeyedCollection<T, &T::tag>(10, 10, Ownership::kRefersOnly) {}
};

namespace area_list_internal {

enum class PatternMode { kExact, kPrefix, kSuffix, kContains };

// Cuts the pattern (taken in upper case) into its mode and text; an empty
// pattern (37) or a '*' elsewhere than at its start or end (38) is fatal.
PatternMode ParsePattern(std::string_view pattern, std::string* text);
// Whether a tag in upper case matches.
bool Matches(std::string_view upper_tag, PatternMode mode, std::string_view text);

}  // namespace area_list_internal

// The areas of `list`, in list order, whose tag matches `pattern`, compared
// in upper case: "NAME" exactly, "NAME*" tags beginning with NAME, "*NAME"
// tags ending in it, "*NAME*" tags holding it, "*" every tag. Null when
// nothing matches. An empty pattern (message 37) or one with a '*' inside
// (message 38) is fatal, headed by ConfigLocation.
template <typename T>
std::unique_ptr<AreaSelection<T>> SelectAreas(const NameKeyedCollection<T, &T::tag>& list,
                                              std::string_view pattern) {
  std::string text;
  const area_list_internal::PatternMode mode = area_list_internal::ParsePattern(pattern, &text);
  auto selection = std::make_unique<AreaSelection<T>>();
  for (T* item : list) {
    if (item != nullptr && area_list_internal::Matches(UpperCase(item->tag), mode, text)) {
      selection->Insert(item);
    }
  }
  if (selection->Count() == 0) return nullptr;
  return selection;
}

// SCAN and its kin: every area of `list` matching `pattern` (SelectAreas)
// joins `into`; an area there already stays once. False when no area
// matches.
template <typename T>
bool AddSelectedAreas(const NameKeyedCollection<T, &T::tag>& list, std::string_view pattern,
                      NameKeyedCollection<T, &T::tag>& into) {
  std::unique_ptr<AreaSelection<T>> selection = SelectAreas(list, pattern);
  if (selection == nullptr) return false;
  for (T* area : *selection) into.Insert(area);
  return true;
}

// UNSCAN and its kin: every area of `list` matching `pattern` leaves `into`,
// which only refers to its areas.
template <typename T>
void RemoveSelectedAreas(const NameKeyedCollection<T, &T::tag>& list, std::string_view pattern,
                         NameKeyedCollection<T, &T::tag>& into) {
  std::unique_ptr<AreaSelection<T>> selection = SelectAreas(list, pattern);
  if (selection == nullptr) return;
  for (T* area : *selection) {
    int index;
    if (into.Search(area->tag, &index)) into.AtDelete(index);
  }
}

// An AREA or AREADEF line of the configuration (the keyword first) into
// g.area_list; the later definition of a tag wins.
void DefineArea(std::string_view line);
// The text after FILEAREA into g.file_area_list; the earlier definition of a
// tag wins.
void DefineFileArea(std::string_view text);
// Definitions built from the configuration of other software, into the same
// lists; the earlier definition of a tag wins.
void DefineForeignArea(std::string_view line);
void DefineForeignFileArea(std::string_view text);

// Adds an area's tag to WrittenAreaList unless it is there: a stage that
// wrote a message into the area.
void NoteAreaWritten(const Area& area);

// AFXSCAN: every file area matching `pattern` joins g.request_area_list.
void AddRequestAreas(std::string_view pattern);
// AFXUNSCAN: every file area matching `pattern` leaves g.request_area_list.
void RemoveRequestAreas(std::string_view pattern);

}  // namespace morvex

#endif  // MORVEX_AREAS_AREA_LIST_H_
