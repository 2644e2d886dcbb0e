// The language messages: every text the program shows or logs is a numbered
// message of the language message file of the current language
// (MorvexFr.Msg, MorvexEn.Msg, MorvexDe.Msg).
//
// Call sites pass the number by its name (`MessageText(kMsgUnknownSwitch, ...)`):
// config/message_ids.h, which the build writes from lang/morvex_en.txt, names
// every message that has a text, with its number and English text beside it.
#ifndef MORVEX_CONFIG_MESSAGE_CATALOG_H_
#define MORVEX_CONFIG_MESSAGE_CATALOG_H_

#include <initializer_list>
#include <string>
#include <string_view>

#include "config/message_ids.h"

namespace morvex {

// The parameters %1..%9 of a message, joined by form feeds (code 12), the way
// MessageText takes them: Params({tag, file}).
std::string Params(std::initializer_list<std::string_view> parts);

// The text of message `number` of the current language's message file with
// its parameters filled in, at most 255 characters. `params` holds up to nine
// parameters separated by form feeds. Never fails: a missing or damaged
// message file, or a number out of range, gives "Error #<code> retrieving
// message #<number>"; a number without text "Undefined message : #<number>".
//
// Parameters are cut like NextToken cuts at a form feed: each is trimmed of
// blanks and control characters, and after the first at most 240 characters
// of parameter text remain. %1..%9 are replaced in turn; the search for %d
// goes on after the text just inserted, so a parameter holding %d itself is
// inserted once, but a parameter holding a higher placeholder (%2 inside
// parameter 1) has it filled in when that placeholder's turn comes.
//
// The file of the current language (g.settings.language) is opened read-only
// and shared at the first lookup and kept open; it is opened again only when
// the language changes its name. It is looked for beside the program file
// (ProgramFileDirectory of g.args), in g.program_dir, in the data directory
// of the installation, "../share/morvex/" from the program's directory (also
// from the real one, when the program was started through a symbolic link),
// then in the current directory and along PATH. The error code of
// a failed lookup is the system's code of the failed open (2: not found), 319
// for a file without the signature or with a damaged layout (truncated, an
// entry outside the file or out of order), 87 for a number outside the file's
// range. FileError() is left as it was.
std::string MessageText(int number, std::string_view params = {});

// Closes the open message file, so the next lookup opens it again.
void CloseMessageFile();

}  // namespace morvex

#endif  // MORVEX_CONFIG_MESSAGE_CATALOG_H_
