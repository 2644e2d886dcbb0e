// File requests: a message whose subject names files (and words of their
// descriptions) is answered with the matching entries of the file lists of
// the request areas (RequestAreaList), written into an answer file that the
// requesting filter then sends back as its reply (REPLYWITH).
//
// An answer file, a text file with lines ended by LF:
//
//   AFXFOUNDHDR lines, expanded
//   > Description of the area (AREA)      once per area that has matches
//                                         an empty line
//   FOO.ZIP      05/03/96 - 120 KB    Description ...   one block per file,
//                                     more description  files/file_entry_text.h
//                                         an empty line
//   AFXMORETOCOME lines, expanded         ALLFIX answers that reached the limit
//   AFXFOUNDFTR lines, expanded
//
// The templates see the global variables, the request message's (OrgFrom,
// OrgSubject, ...) and its area's (OrgArea, ...) variables, AfxRequest (the
// request as text), AfxFilesFound (the files listed) and AfxFilesSearched
// (the entries of the areas searched).
#ifndef MORVEX_FILES_FILE_REQUEST_H_
#define MORVEX_FILES_FILE_REQUEST_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "msgbase/message.h"

namespace morvex {

// The variables only the answer's templates see.
inline constexpr std::string_view kRequestVariable = "AfxRequest";
inline constexpr std::string_view kFilesFoundVariable = "AfxFilesFound";
inline constexpr std::string_view kFilesSearchedVariable = "AfxFilesSearched";

// Answers the request in the subject of `request`, found in `area`, into the
// file `answer_file` (created or replaced; nothing is written when no file
// matches). `more` continues an earlier answer (ALLFIXMORE) with a larger
// limit of answers.
//
// Matches are counted from 1 in the order of RequestAreaList (ascending area
// name), then of name within an area. ALLFIX lists matches 1 to AFXMAXANSWERS;
// ALLFIXMORE matches AFXMAXANSWERS + 1 to AFXMAXANSWERS + 1 + kAfxMaxReAnswer.
// Once the last of them is counted, no further area is searched (nor counted
// in AfxFilesSearched). Dates and sizes come from the files in the area's
// directory (FindFirstFile: the creation date where the file system keeps
// one); a listed file that is not there shows message 106. At most
// AFXMAXDESCLINES description lines are shown per file (the first always).
//
// Nothing is written, and nothing reported, for a request too vague to be
// searched (files/search_request.h) or one that matches nothing in its
// range; a file of that name from an earlier answer is then left alone.
// When the answer file cannot be created (message 103) or written (message
// 115), the failure is reported under message 104, a partly written file is
// removed, and the run goes on. Returns true when an answer file was
// written.
bool AnswerFileRequest(bool more, const Message& request, Area& area,
                       const std::string& answer_file);

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_REQUEST_H_
