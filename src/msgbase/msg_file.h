// Conversion between a *.MSG message file image (see msg_format.h) and a
// Message. Works on bytes in memory; MsgDirBase does the file access.
#ifndef MORVEX_MSGBASE_MSG_FILE_H_
#define MORVEX_MSGBASE_MSG_FILE_H_

#include <cstddef>
#include <memory>
#include <string>

#include "msgbase/message.h"

namespace morvex {

// A new Message from the bytes of a message file: header fields, kludges,
// body lines, address kludges applied. The date written comes from the date
// text, date_arrived from its stamp when that holds a valid date (else it
// stays zero); zones and points only from the kludges. nullptr when
// the image is shorter than the 190-byte header. Any other content is
// accepted: the reader never fails on damaged text. The message is read into
// `recycled` when given (see MessageBase::ReadMessage).
std::unique_ptr<Message> DecodeMsgFile(const char* data, size_t size,
                                       std::unique_ptr<Message> recycled = nullptr);

// The file image of `msg` as it stands (the caller has run PrepareKludges):
// header (the dates also as stamps; zones and points only in the kludges),
// ^A kludge CR lines, body lines, one NUL.
std::string EncodeMsgFile(const Message& msg);

// The attribute word of a header image of at least 190 bytes.
uint16_t MsgFileAttributes(const unsigned char* header);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MSG_FILE_H_
