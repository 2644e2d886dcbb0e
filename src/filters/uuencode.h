// Uuencoding a file into a text file, for replies that deliver a file as
// text, optionally together with the file's user extended attributes.
//
// Encoded text (standard uuencoding, every line followed by the line end of
// the options):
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
// With the option with_eas the output holds a second encoded file after one
// empty line: the hold file of the source's user attributes, named "EAs.for."
// and the source's name. It is made by the eautil program (looked for beside
// the program file, in ProgramDir, then along PATH), which splits the
// attributes off into a temporary hold file and is run again to join them
// back.
#ifndef MORVEX_FILTERS_UUENCODE_H_
#define MORVEX_FILTERS_UUENCODE_H_

#include <string>

namespace morvex {

// How a file is encoded.
struct UuencodeOptions {
  std::string line_end = "\r\n";  // written after every line
  bool with_eas = false;          // also encode the source's attributes
  // Progress on the console: the number of lines written after each block
  // of 11520 bytes, and "Done uuencoding SOURCE to OUTPUT" at the end.
  bool show_progress = true;
};

// Why encoding failed; each names a file in UuencodeResult::file.
enum UuencodeError : int {
  kUueOk = 0,
  // The source cannot be opened or read (the source).
  kUueErrorSource = 1,
  // The output file cannot be created or written (the output).
  kUueErrorOutput = 2,
  // The eautil program is neither beside the program, in ProgramDir nor
  // along PATH (empty).
  kUueErrorNoEaTool = 3,
  // eautil could not be started or failed to split off the attributes; the
  // source keeps them (the source).
  kUueErrorSplit = 4,
  // The hold file cannot be created, opened or read (the hold file, or the
  // temporary directory when no hold file could be created).
  kUueErrorHold = 5,
};

// What UuencodeFile did: kUueOk, or the failure and the file concerned.
struct UuencodeResult {
  UuencodeError error = kUueOk;
  std::string file;

  bool ok() const { return error == kUueOk; }
};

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
// with_eas its attributes follow (see above). On failure the result tells
// why, and the output holds what was written before the failure. Once the
// attributes have been split off they are always joined back, whatever fails
// afterwards. When joining them back fails, the call still succeeds: a
// report says so, and the hold file is left in place (its name in the
// report) instead of being deleted.
UuencodeResult UuencodeFile(const std::string& source, const std::string& target,
                            const UuencodeOptions& options);

}  // namespace morvex

#endif  // MORVEX_FILTERS_UUENCODE_H_
