// Uuencoding a file into a text file, for replies that deliver a file as
// text, optionally together with the file's user extended attributes.
//
// Encoded text (standard uuencoding, every line followed by UueLineEnd):
//   begin 644 NAME          NAME in double quotes when it holds a blank
//   M....                   one data line per 45 bytes: a length character
//                           (32 + n), then each group of three bytes (a
//                           short last group filled with zero bytes) as four
//                           characters 32 + six bits, high bits first; every
//                           blank written as a grave accent '`'
//   `                       the empty data line
//   end
// A control character (a CR or LF, for instance) in NAME is written as '_'
// so that a strange file name cannot break the lines of the encoded text.
//
// With UueWithEas the output holds a second encoded file after one empty
// line: the hold file of the source's user attributes, named "EAs.for." and
// the source's name. It is made by the eautil program (looked for beside the
// program file, in ProgramDir, then along PATH), which splits the attributes off into a
// temporary hold file and is run again to join them back.
#ifndef MORVEX_SOUP_UUENCODE_H_
#define MORVEX_SOUP_UUENCODE_H_

#include <string>

namespace morvex {

// Settings of the encoder, set by the caller before each use.
extern std::string UueLineEnd;  // written after every line; CR LF initially
extern bool UueWithEas;         // also encode the source's attributes; false initially
// Progress on the console: the number of lines written after each block of
// 11520 bytes, and "Done uuencoding SOURCE to OUTPUT" at the end; true
// initially.
extern bool UueShowProgress;

// Results of the last UuencodeFile: 0 or one of the codes below, and the
// name of the file concerned.
extern int UueError;
extern std::string UueErrorFile;

// The source cannot be opened or read (UueErrorFile: the source).
inline constexpr int kUueErrorSource = 1;
// The output file cannot be created or written (the output).
inline constexpr int kUueErrorOutput = 2;
// The eautil program is neither beside the program, in ProgramDir nor along
// PATH (empty).
inline constexpr int kUueErrorNoEaTool = 3;
// eautil could not be started or failed to split off the attributes; the
// source keeps them (the source).
inline constexpr int kUueErrorSplit = 4;
// The hold file cannot be created, opened or read (the hold file, or the
// temporary directory when no hold file could be created).
inline constexpr int kUueErrorHold = 5;

// The program that splits and joins attributes, and the name under which the
// hold file is encoded (followed by the source's name).
inline constexpr char kEaToolName[] = "eautil";
inline constexpr char kEaHoldEncodedPrefix[] = "EAs.for.";

// The name of the output file for `target`: ".UUE" at its end (any case) is
// removed; what remains is used as it is when it is longer than four
// characters and its fourth character from the end is a '.', otherwise
// ".uue" is appended. An empty `target` gives the source's name without its
// directory, with its extension unless that is exactly four characters long
// (dot included), followed by ".uue".
std::string UueOutputName(const std::string& source, const std::string& target);

// Encodes the file `source` under its own name (without directory) into the
// text file UueOutputName(source, target), created or replaced; with
// UueWithEas its attributes follow (see above). True on success; otherwise
// UueError and UueErrorFile tell why, and the output holds what was written
// before the failure. Once the attributes have been split off they are
// always joined back, whatever fails afterwards. When joining them back
// fails, the call still succeeds: a report says so, and the hold file is left
// in place (its name in the report) instead of being deleted.
bool UuencodeFile(const std::string& source, const std::string& target);

}  // namespace morvex

#endif  // MORVEX_SOUP_UUENCODE_H_
