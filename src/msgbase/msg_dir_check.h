// The integrity check of a *.MSG directory: it reads the message files and
// the LastRead file (layouts in msg_format.h) as MsgDirBase finds them, and
// never writes or repairs anything.
//
// Problems (the base is unsound):
//  - a message file shorter than its 190-byte header or above
//    msg_format::kMaxFileSize (no reader takes it), one that cannot be read,
//    one whose header text fields (from, to, subject, date) run to the end
//    of their room without a NUL;
//  - a message number outside 1..65535 (the LastRead file cannot hold it);
//  - one number stored under two spellings ("7.msg" and "7.MSG"): which of
//    them a program reads depends on the program;
//  - a LastRead file of odd length (a record cut in the middle of a word),
//    or one that cannot be opened or read.
// Notes (sound): a stored position beyond the highest message (every reader
// takes it as "everything read"), files named like message files that are
// no message number ("007.msg"), which every reader passes over.
#ifndef MORVEX_MSGBASE_MSG_DIR_CHECK_H_
#define MORVEX_MSGBASE_MSG_DIR_CHECK_H_

#include <cstdint>
#include <string>

#include "msgbase/base_check.h"

namespace morvex {

// Checks the *.MSG directory at `path` (found without regard to case). The
// LastRead file, when there is one, is opened only to read, as a MsgDirBase
// opened only to read opens it (waiting at most `lock_timeout_ms` while
// another program keeps it out); the message files are not locked, as no
// program locks them. A directory that does not exist or cannot be listed is
// a problem.
BaseCheck CheckMsgDir(const std::string& path, int32_t lock_timeout_ms);

}  // namespace morvex

#endif  // MORVEX_MSGBASE_MSG_DIR_CHECK_H_
