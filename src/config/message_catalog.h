// The language messages: every text the program shows or logs is a numbered
// message of the language message file of the current language
// (MorvexFr.Msg, MorvexEn.Msg, MorvexDe.Msg).
//
// Call sites pass the number as a literal (`MessageText(154, ...)`): a test
// scans the sources for such calls and checks that every number has a text in
// all three files.
#ifndef MORVEX_CONFIG_MESSAGE_CATALOG_H_
#define MORVEX_CONFIG_MESSAGE_CATALOG_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace morvex {

// The parameters %1..%9 of a message, joined by form feeds (code 12), the way
// MessageText takes them: Params({tag, file}).
std::string Params(std::initializer_list<std::string_view> parts);

// The text of message `number` of the current language's message file with
// its parameters filled in, at most 255 characters. `params` holds up to nine
// parameters separated by form feeds. Never fails: a missing or damaged
// message file, or a number out of range, gives "Error #<code> retrieving
// message #<number>"; a number without text "Undefined message : #<number>".
std::string MessageText(int number, std::string_view params = {});

// Closes the open message file, so the next lookup opens it again (for tests
// and after the language changed).
void CloseMessageFile();

}  // namespace morvex

#endif  // MORVEX_CONFIG_MESSAGE_CATALOG_H_
