// Template variables: the values that {Name} references in templates and
// message bodies stand for (files/template_expansion.h).
//
// One program-wide list, TemplateVariableList (g.template_variable_list,
// created by the driver after the configuration is read). A stage that emits
// a text fills it just before expanding that text, always beginning with
// SetGlobalVariables, which empties it: nothing survives from one context to
// the next. All values are text; numbers are written in decimal without
// leading zeros.
//
// The variables:
//  - global (SetGlobalVariables, in this order): VersionNumber (the
//    program's version, "1.0.0"), DateVersion (the month of its build,
//    "01/26"), SquishUserNo, FidoUserNo, MaxLogSize (the settings
//    SQUISHUSERNO, FIDOUSERNO, LOGSIZELIMIT), DefaultPath (ProgramDir, ending
//    in '/'), AfxMaxAnswers, AfxMaxReAnswer (always 50), AfxMaxDescLines,
//    MaxAnnouncePerMsg (AFXMAXANSWERS, AFXMAXDESCLINES, MAXANNPERMSG),
//    CurrentDate, CurrentTime (today and now in the program's date and time
//    patterns);
//  - of a message, under a prefix ("Org" gives OrgFrom, OrgSubject, ...):
//    From, FromFirst (the sender's first word), FromLast (the rest of the
//    sender's name, empty for a one-word name), To, Subject, LineCnt (the
//    number of body lines), Attrib ("Priv Crash ", each set attribute's text
//    followed by a blank);
//  - of a message area, under a prefix: Area (the tag), BaseType ("*.Msg" or
//    "Squish"), MsgType ("Local", "EchoMail", "NetMail", "Internet"), InitStr
//    (the base's path as defined);
//  - of a file area (no prefix): FilArea, FilFileList (the list file),
//    FilFilePath (the directory, ending in '/'), FilDescript, FilCount (the
//    entries of the list), FilTotSize (the sum of their sizes in bytes;
//    missing files count 0).
//  - the file request figures AfxRequest, AfxFilesFound and AfxFilesSearched
//    are set with SetVariable by the file request answer.
//
// Each setter comes twice: on a list given explicitly, and on the program's
// list. The second does nothing while there is no program list.
#ifndef MORVEX_FILES_TEMPLATE_VARIABLES_H_
#define MORVEX_FILES_TEMPLATE_VARIABLES_H_

#include <string>
#include <string_view>

#include "support/collection.h"

namespace morvex {

class Area;
class FileArea;
class Message;

// The prefixes of message and area variables: the message a text answers
// or forwards and its area ("Org"), the forwarded message and the area it
// goes to ("Dst").
inline constexpr std::string_view kOriginalPrefix = "Org";
inline constexpr std::string_view kForwardPrefix = "Dst";

// The value AfxMaxReAnswer always has: the most a continued (ALLFIXMORE)
// file request answer lists.
inline constexpr int kAfxMaxReAnswer = 50;

struct TemplateVariable {
  std::string name;   // at most 255 characters
  std::string value;  // at most 255 characters; empty when absent
};

// Variables sorted by name without regard to case (CompareNoCase, accented
// letters folded: {currentdate} finds CurrentDate), one per name. Owns them.
class TemplateVariableList : public NameKeyedCollection<TemplateVariable, &TemplateVariable::name> {
 public:
  // Empty, limit 50, delta 50.
  TemplateVariableList() : NameKeyedCollection(50, 50) {}

  // Sets a variable: one of the same name (in any case) is replaced, name
  // and all. Name and value are cut to 255 characters.
  void SetVariable(std::string_view name, std::string_view value);

  // The variable of a name, or null. The empty name never names one.
  const TemplateVariable* Variable(std::string_view name) const;
};

void SetVariable(TemplateVariableList& list, std::string_view name, std::string_view value);
// Empties the list, then sets the global variables.
void SetGlobalVariables(TemplateVariableList& list);
// The seven message variables under `prefix`.
void SetMessageVariables(TemplateVariableList& list, std::string_view prefix,
                         const Message& message);
// The four area variables under `prefix`.
void SetAreaVariables(TemplateVariableList& list, std::string_view prefix, const Area& area);
// The six file area variables. The directory of the area's list is scanned
// first (once per list, files/directory_scan.h) so that sizes are known; an
// area whose list is not open counts no entries.
void SetFileAreaVariables(TemplateVariableList& list, FileArea& file_area);

// The same on the program's TemplateVariableList.
void SetVariable(std::string_view name, std::string_view value);
void SetGlobalVariables();
void SetMessageVariables(std::string_view prefix, const Message& message);
void SetAreaVariables(std::string_view prefix, const Area& area);
void SetFileAreaVariables(FileArea& file_area);

}  // namespace morvex

#endif  // MORVEX_FILES_TEMPLATE_VARIABLES_H_
