// File requests: a message whose subject names files (and words of their
// descriptions) is answered with the matching entries of the file lists of
// the request areas (RequestAreaList), written into an answer file that the
// requesting filter then sends back as its reply (REPLYWITH).
#ifndef MORVEX_FILES_FILE_REQUEST_H_
#define MORVEX_FILES_FILE_REQUEST_H_

#include <cstdint>
#include <string>

#include "areas/area.h"
#include "msgbase/message.h"

namespace morvex {

// Answers the request in the subject of `request`, found in `area`, into the
// file `answer_file` (created or replaced; nothing is written when no file
// matches). `more` continues an earlier answer (ALLFIXMORE) with a larger
// limit of answers.
void AnswerFileRequest(bool more, const Message& request, Area& area,
                       const std::string& answer_file);

// The number of answer files written since the start of the run.
int32_t FileRequestAnswersWritten();

}  // namespace morvex

#endif  // MORVEX_FILES_FILE_REQUEST_H_
