#include "files/file_request.h"

namespace morvex {

// Requests are not answered yet: no answer file is written, so a filter's
// reply naming it sends nothing.
void AnswerFileRequest(bool /*more*/, const Message& /*request*/, Area& /*area*/,
                       const std::string& /*answer_file*/) {}

int32_t FileRequestAnswersWritten() { return 0; }

}  // namespace morvex
