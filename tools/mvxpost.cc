// mvxpost: writes a message into an area of the configuration, through the
// same message-base code that morvex uses, so that sysops can feed the
// filters and scripts can post bulletins.
//
//   mvxpost -a TAG -f FROM -t TO -s SUBJECT [-d DEST] [-CFG=file] [FILE]
//
// The body comes from FILE, or from standard input without one. Texts are
// UTF-8; they are converted to code page 850, the character set Morvex
// writes and declares ("CHRS: IBMPC 2"); a character it cannot hold becomes
// '?' and is reported. Body lines end in LF, CR LF or CR and become
// paragraphs ended by CR. DEST is the destination address, needed in a
// netmail area. The message is completed as morvex completes the messages it
// writes: the area's origin address and attributes (local among them), the
// origin line, the MSGID and the other kludges, and in a news area the
// Internet header kludges. The area then joins the AREASWRITTENTO list.
//
// Exit codes: 0 the message was written; 1 it was not (the reason on
// standard error); 2 a wrong command line.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "driver/companion.h"
#include "driver/written_areas.h"
#include "msgbase/message.h"
#include "msgbase/message_address.h"
#include "msgbase/msg_format.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/file.h"
#include "support/collection.h"
#include "support/exit_status.h"
#include "support/shared_file.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr int kExitFailed = 1;

constexpr char kUsage[] =
    "usage: mvxpost -a TAG -f FROM -t TO -s SUBJECT [-d DEST] [-CFG=file] [FILE]\n"
    "  -a  the area, -f the sender, -t the addressee, -s the subject\n"
    "  -d  the destination address (zone:net/node[.point]), needed in a netmail area\n"
    "  FILE  the body (UTF-8); standard input without it\n"
    "  --help  this text, --version  the version\n";

struct Options {
  std::string tag;
  std::string from;
  std::string to;
  std::string subject;
  std::string dest;
  std::string file;  // empty: standard input
};

void Err(const std::string& text) { CompanionError("mvxpost", text); }

bool ParseArguments(const std::vector<std::string>& args, Options* options, std::string* error) {
  bool given[5] = {};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::string_view switches = "aftsd";
    if (arg.size() == 2 && arg[0] == '-' && switches.find(arg[1]) != std::string_view::npos) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      std::string* fields[] = {&options->tag, &options->from, &options->to, &options->subject,
                               &options->dest};
      const std::size_t which = switches.find(arg[1]);
      if (given[which]) {
        *error = arg + " given twice";
        return false;
      }
      given[which] = true;
      *fields[which] = args[++i];
    } else if (IsConfigSwitch(arg)) {
      // Read by the configuration lookup.
    } else if (arg.size() > 1 && arg[0] == '-') {
      *error = "unknown switch " + arg;
      return false;
    } else if (options->file.empty()) {
      options->file = arg;
    } else {
      *error = "one body file at most: " + arg;
      return false;
    }
  }
  if (!given[0] || !given[1] || !given[2] || !given[3]) {
    *error = "-a, -f, -t and -s are needed";
    return false;
  }
  return true;
}

// `utf8` in code page 850; false with *error when it is longer than `max`
// characters there. Characters code page 850 lacks are counted in *unmapped.
bool HeaderText(const std::string& utf8, std::size_t max, const char* what, std::string* text,
                int* unmapped, std::string* error) {
  int lost = 0;
  *text = platform::Utf8ToCp850(utf8, &lost);
  *unmapped += lost;
  if (text->size() > max) {
    *error = std::string(what) + " holds " + std::to_string(text->size()) +
             " characters, at most " + std::to_string(max) + " fit";
    return false;
  }
  return true;
}

// The body text: one line per line of the text, each ended by CR. A last
// line without a line end counts; nothing follows a final line end.
std::vector<std::string> BodyLines(std::string_view text, int* unmapped) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    int lost = 0;
    lines.push_back(platform::Utf8ToCp850(text.substr(start, end - start), &lost) + '\r');
    *unmapped += lost;
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// The body bytes from the file or standard input; false after a report.
bool ReadBody(const std::string& file, std::string* bytes) {
  int error;
  if (file.empty()) {
    error = platform::ReadStdin(msg_format::kMaxFileSize, bytes);
  } else {
    uint64_t size = 0;
    error = platform::ReadWholeFile(file, msg_format::kMaxFileSize, bytes, &size);
  }
  if (error != 0) {
    Err("cannot read the body from " + (file.empty() ? std::string("standard input") : file) +
        ": error " + FormatFileError(error));
    return false;
  }
  return true;
}

// A zone:net/node or zone:net/node.point address in decimal.
bool IsAddress(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
    return false;
  }
  int digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if ((c == ':' && i == colon) || (c == '/' && i == slash) || (c == '.' && i > slash)) {
      if (digits == 0) return false;
      digits = 0;
    } else {
      return false;
    }
  }
  return digits > 0;
}

// The message as the options describe it; false after a report.
bool BuildMessage(const Options& options, const Area& area, Message* message) {
  std::string error;
  int unmapped = 0;
  if (!HeaderText(options.from, msg_format::kFromSize - 1, "-f", &message->from, &unmapped,
                  &error) ||
      !HeaderText(options.to, msg_format::kToSize - 1, "-t", &message->to, &unmapped, &error) ||
      !HeaderText(options.subject, msg_format::kSubjectSize - 1, "-s", &message->subject, &unmapped,
                  &error)) {
    Err(error);
    return false;
  }
  if (!options.dest.empty()) {
    if (!IsAddress(options.dest)) {
      Err("-d takes zone:net/node or zone:net/node.point: " + options.dest);
      return false;
    }
    ParseAddress(options.dest, &message->dest_addr);
  } else if (area.kind == AreaKind::kNet) {
    Err(area.tag + " is a netmail area: give the destination with -d");
    return false;
  }
  std::string body;
  if (!ReadBody(options.file, &body)) return false;
  message->lines = BodyLines(body, &unmapped);
  if (unmapped != 0) {
    Err(std::to_string(unmapped) + (unmapped == 1 ? " character" : " characters") +
        " not in code page 850 written as '?'");
  }
  return true;
}

// The area joins the AREASWRITTENTO list, as after a run that wrote into
// it; a failure is reported as a run reports it.
void NoteWritten(const Area& area) {
  std::string name = g.settings.areas_written_to;
  if (name.empty()) return;
  name = InProgramDir(name);
  SortedStringCollection list(10, 10);
  list.Insert(area.tag);
  if (int error = SaveWrittenAreas(name, &list); error != 0) {
    ReportError(MessageText(kMsgAreasWrittenToList),
                MessageText(kMsgCannotWriteFile, Params({FormatFileError(error), name})));
  }
}

int Run(const std::vector<std::string>& args) {
  Options options;
  std::string error;
  if (!ParseArguments(args, &options, &error)) return CompanionUsageError("mvxpost", error, kUsage);
  CompanionSession session(args);
  session.ReadConfiguration();
  Area& area = session.ConfiguredArea(options.tag);
  std::unique_ptr<Message> message = area.NewMessage();
  if (!BuildMessage(options, area, message.get())) return kExitFailed;
  // A base that cannot be created ends the program with its report.
  if (!area.OpenBase()) return kExitFailed;
  area.FinishMessage(*message);
  const bool written = area.base->WriteMessage(*message);
  if (!written) {
    ReportError(MessageText(kMsgMessageAreaHeading, area.tag),
                MessageText(kMsgCannotWriteIntoArea,
                            Params({area.base->LastError().ToString(), area.tag, area.path})));
  }
  area.CloseBase();
  if (!written) return kExitFailed;
  NoteWritten(area);
  return kExitNormal;
}

}  // namespace
}  // namespace morvex

int main(int argc, char** argv) {
  return morvex::CompanionMain("mvxpost", morvex::kUsage, argc, argv, morvex::Run);
}
