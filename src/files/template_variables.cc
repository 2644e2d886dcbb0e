/*
 * Keeps template variables as owned name and value pairs, sorted by name without regard to case,
 * and fills them in groups: the globals, a message or an area under a prefix, and a file area.
 * SetGlobalVariables empties the list, so the other setters follow it for each text. Each wrapper
 * on the program's list passes its arguments to the list form, and only while
 * g.template_variable_list exists.
 */
#include "files/template_variables.h"

#include <cstdint>

#include "areas/area.h"
#include "areas/file_area.h"
#include "config/globals.h"
#include "config/version.h"
#include "files/directory_scan.h"
#include "files/file_list.h"
#include "msgbase/message.h"
#include "support/dates.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

std::string Prefixed(std::string_view prefix, std::string_view name) {
  std::string full(prefix);
  full += name;
  return full;
}

// Any format other than Squish is reported as "*.Msg".
std::string_view BaseTypeText(BaseType format) {
  return format == BaseType::kSquish ? "Squish" : "*.Msg";
}

std::string_view AreaKindText(AreaKind kind) {
  switch (kind) {
    case AreaKind::kLocal:
      return "Local";
    case AreaKind::kEcho:
      return "EchoMail";
    case AreaKind::kNet:
      return "NetMail";
    case AreaKind::kNews:
      return "Internet";
  }
  // An AreaKind outside the four cases gives an empty value.
  return "";
}

}  // namespace

void TemplateVariableList::SetVariable(std::string_view name, std::string_view value) {
  // Both are cut before the search, so a name longer than 255 characters is found and stored by
  // its first 255.
  name = name.substr(0, kShortStringMax);
  value = value.substr(0, kShortStringMax);
  int index;
  // Search either finds the match, in any case, or gives the position that keeps the list sorted,
  // which AtInsert then uses.
  if (Search(name, &index)) {
    TemplateVariable* variable = At(index);
    // The name is assigned again as well, so setting "currentdate" after "CurrentDate" leaves the
    // lower-case spelling in the list.
    variable->name.assign(name);
    variable->value.assign(value);
    return;
  }
  AtInsert(index, new TemplateVariable{std::string(name), std::string(value)});
}

const TemplateVariable* TemplateVariableList::Variable(std::string_view name) const {
  // An empty name returns null before any lookup, so "{}" in a template stays as written.
  if (name.empty()) return nullptr;
  return Find(name);
}

void SetVariable(TemplateVariableList& list, std::string_view name, std::string_view value) {
  list.SetVariable(name, value);
}

void SetGlobalVariables(TemplateVariableList& list) {
  const Settings& settings = g.settings;
  // Emptying first drops the message, area, file area and request variables of the previous text.
  list.FreeAll();
  list.SetVariable("VersionNumber", MorvexVersion());
  list.SetVariable("DateVersion", BuildMonth());
  list.SetVariable("SquishUserNo", IntToStr(settings.squish_user_no));
  list.SetVariable("FidoUserNo", IntToStr(settings.fido_user_no));
  list.SetVariable("MaxLogSize", IntToStr(settings.log_size_limit));
  list.SetVariable("DefaultPath", g.program_dir);
  list.SetVariable("AfxMaxAnswers", IntToStr(settings.afx_max_answers));
  list.SetVariable("AfxMaxReAnswer", IntToStr(kAfxMaxReAnswer));
  list.SetVariable("AfxMaxDescLines", IntToStr(settings.afx_max_desc_lines));
  list.SetVariable("MaxAnnouncePerMsg", IntToStr(settings.max_ann_per_msg));
  list.SetVariable("CurrentDate", FormatDays(g.date_pattern, Today()));
  list.SetVariable("CurrentTime", FormatNow(g.time_pattern));
}

void SetMessageVariables(TemplateVariableList& list, std::string_view prefix,
                         const Message& message) {
  std::string first;
  std::string last;
  // The sender's name is split at its first blank: "AREA MANAGER TWO" gives FromFirst "AREA" and
  // FromLast "MANAGER TWO".
  NextToken(message.from, ' ', &first, &last);
  list.SetVariable(Prefixed(prefix, "From"), message.from);
  list.SetVariable(Prefixed(prefix, "FromFirst"), first);
  list.SetVariable(Prefixed(prefix, "FromLast"), last);
  list.SetVariable(Prefixed(prefix, "To"), message.to);
  list.SetVariable(Prefixed(prefix, "Subject"), message.subject);
  list.SetVariable(Prefixed(prefix, "LineCnt"), std::to_string(message.lines.size()));
  list.SetVariable(Prefixed(prefix, "Attrib"), AttributeText(message.attr));
}

void SetAreaVariables(TemplateVariableList& list, std::string_view prefix, const Area& area) {
  list.SetVariable(Prefixed(prefix, "Area"), area.tag);
  list.SetVariable(Prefixed(prefix, "BaseType"), BaseTypeText(area.format));
  list.SetVariable(Prefixed(prefix, "MsgType"), AreaKindText(area.kind));
  list.SetVariable(Prefixed(prefix, "InitStr"), area.path);
}

void SetFileAreaVariables(TemplateVariableList& list, FileArea& file_area) {
  int count = 0;
  // The sum of up to millions of 32-bit sizes: kept exact, not wrapped.
  uint64_t total_size = 0;
  if (FileList* files = file_area.list.get(); files != nullptr) {
    // The scan comes before the sizes are summed so that the entries carry their sizes; without an
    // open list, count and size stay 0, but the four text variables are still set.
    ScanDirectory(files);
    count = files->Count();
    for (const FileEntry* entry : *files) total_size += entry->size;
  }
  list.SetVariable("FilArea", file_area.tag);
  list.SetVariable("FilFileList", file_area.list_name);
  list.SetVariable("FilFilePath", file_area.path);
  list.SetVariable("FilDescript", file_area.description);
  list.SetVariable("FilCount", IntToStr(count));
  // The 64-bit sum is written with std::to_string: three files of 4000000000 bytes give
  // "12000000000".
  list.SetVariable("FilTotSize", std::to_string(total_size));
}

void SetVariable(std::string_view name, std::string_view value) {
  if (g.template_variable_list != nullptr) SetVariable(*g.template_variable_list, name, value);
}

void SetGlobalVariables() {
  if (g.template_variable_list != nullptr) SetGlobalVariables(*g.template_variable_list);
}

void SetMessageVariables(std::string_view prefix, const Message& message) {
  if (g.template_variable_list != nullptr) {
    SetMessageVariables(*g.template_variable_list, prefix, message);
  }
}

void SetAreaVariables(std::string_view prefix, const Area& area) {
  if (g.template_variable_list != nullptr)
    SetAreaVariables(*g.template_variable_list, prefix, area);
}

void SetFileAreaVariables(FileArea& file_area) {
  if (g.template_variable_list != nullptr) {
    SetFileAreaVariables(*g.template_variable_list, file_area);
  }
}

}  // namespace morvex
