// mvxdump: shows the messages of a message base, through the same message-base
// code that morvex uses.
//
//   mvxdump [-h] [-n N | -n N-M] PATH         a Squish base or a *.Msg directory
//   mvxdump [-h] [-n N | -n N-M] -a TAG [-CFG=file]
//                                             an area of the configuration
//   mvxdump -c PATH | -c -a TAG [-CFG=file]   checks the base instead
//
// Each message is shown with its number, sender, addressee, subject,
// addresses, dates, attributes, kludges and body; with -h as one line. Texts
// are converted from the character set the message declares (CHRS) into the
// console's, and control characters are shown escaped as morvex's reports
// show them ("^[" for ESC; C1 controls as '?'), so that a message cannot
// drive the terminal.
//
// With -c the base is checked instead (msgbase/squish_check.h,
// msgbase/msg_dir_check.h): each problem and each note on a line of its own,
// then a closing line saying whether the base is sound.
//
// mvxdump never writes: the base is opened read-only (BaseOptions::read_only:
// read-only descriptors, nothing created, the Squish header never written
// back, a shared lock that only keeps writers waiting), the configuration is
// only read, and no log is opened.
//
// Exit codes: 0 the messages were shown, or the base checked is sound; 1 the
// base checked is unsound, or the base, the area or the
// configuration could not be used, or a message could not be read (the
// reason on standard error); 2 a wrong command line.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "config/globals.h"
#include "config/log.h"
#include "driver/companion.h"
#include "msgbase/message.h"
#include "msgbase/message_address.h"
#include "msgbase/message_charset.h"
#include "msgbase/msg_dir_check.h"
#include "msgbase/squish_check.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "support/exit_status.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr int kExitFailed = 1;

constexpr char kUsage[] =
    "usage: mvxdump [-h] [-n N | -n N-M] PATH\n"
    "       mvxdump [-h] [-n N | -n N-M] -a TAG [-CFG=file]\n"
    "       mvxdump -c PATH | -c -a TAG [-CFG=file]\n"
    "  PATH  a Squish base (with or without .sqd) or a *.Msg directory\n"
    "  -a    an area of the configuration\n"
    "  -c    check the base: each problem, then whether it is sound (exit 0)\n"
    "  -h    one line per message\n"
    "  -n    only message N, or messages N to M\n"
    "  --help  this text, --version  the version\n";

enum class Task { kShow, kCheck };

struct Options {
  Task task = Task::kShow;
  std::string path;  // PATH, or empty with -a
  std::string tag;   // -a TAG
  bool one_line = false;
  bool range_given = false;  // -n
  int32_t first = 1;
  int32_t last = std::numeric_limits<int32_t>::max();
};

bool ParseNumber(std::string_view text, int32_t* value) {
  if (text.empty() || text.size() > 9) return false;
  int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < 1) return false;
  *value = number;
  return true;
}

// "N" or "N-M" with 1 <= N <= M.
bool ParseRange(std::string_view text, Options* options) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!ParseNumber(text, &options->first)) return false;
    options->last = options->first;
    return true;
  }
  return ParseNumber(text.substr(0, dash), &options->first) &&
         ParseNumber(text.substr(dash + 1), &options->last) && options->first <= options->last;
}

// False with *error for a wrong command line.
bool ParseArguments(const std::vector<std::string>& args, Options* options, std::string* error) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h") {
      options->one_line = true;
    } else if (arg == "-c") {
      options->task = Task::kCheck;
    } else if (arg == "-n" || arg == "-a") {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      const std::string& value = args[++i];
      if (arg == "-a") {
        options->tag = value;
        continue;
      }
      options->range_given = true;
      if (!ParseRange(value, options)) {
        *error = "-n takes N or N-M, numbers from 1, N not above M: " + value;
        return false;
      }
    } else if (IsConfigSwitch(arg)) {
      // Read by the configuration lookup.
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown switch " + arg;
      return false;
    } else if (options->path.empty()) {
      options->path = arg;
    } else {
      *error = "one base at a time: " + arg;
      return false;
    }
  }
  if (options->path.empty() == options->tag.empty()) {
    *error = "give either a PATH or -a TAG";
    return false;
  }
  if (options->task == Task::kCheck && (options->one_line || options->range_given)) {
    *error = "-c shows no messages: -h and -n do not go with it";
    return false;
  }
  return true;
}

// The area a PATH stands for: a directory is a *.Msg base, anything else
// names a Squish base.
void DescribePath(const std::string& path, Area* area) {
  area->tag = path;
  area->path = path;
  area->format = platform::IsDirectory(path) ? BaseType::kFts1 : BaseType::kSquish;
  area->valid = true;
}

// A text of the message in UTF-8; CompanionOut makes it safe for the
// terminal.
std::string Shown(std::string_view text, MessageCharset charset) {
  return MessageTextToUtf8(text, charset);
}

// `utf8` cut or padded with blanks to `width` characters.
std::string Column(const std::string& utf8, std::size_t width) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) != 0x80) {
      if (characters == width) break;
      ++characters;
    }
    out.push_back(static_cast<char>(c));
  }
  out.append(width - characters, ' ');
  return out;
}

// A date that was stored: a zero stamp reads as month 0.
bool HasDate(const MessageDate& date) { return date.month >= 1 && date.month <= 12; }

std::string WithAddress(const std::string& name, const FidoAddress& address) {
  return name + "  (" + FormatAddress(address) + ")";
}

std::string FullText(int32_t number, const Message& message) {
  const MessageCharset charset = DeclaredCharset(message);
  std::string text = "#" + std::to_string(number) + "\n";
  text += "From:     " + WithAddress(Shown(message.from, charset), message.orig_addr) + "\n";
  text += "To:       " + WithAddress(Shown(message.to, charset), message.dest_addr) + "\n";
  text += "Subject:  " + Shown(message.subject, charset) + "\n";
  text += "Written:  " + FormatFtsDate(message.date_written) + "\n";
  if (HasDate(message.date_arrived)) {
    text += "Arrived:  " + FormatFtsDate(message.date_arrived) + "\n";
  }
  std::string words = TrimBlanks(AttributeText(message.attr));
  if (!words.empty()) words += "  ";
  text += "Attr:     " + words + "(0x" + HexLong(message.attr) + ")\n";
  for (const std::string& kludge : message.kludges) text += "^A" + Shown(kludge, charset) + "\n";
  text += "\n";
  // The body by paragraphs: lines the reader cut because they were long
  // carry no CR and join the next one again; the terminal wraps them.
  std::string paragraph;
  const auto add_paragraph = [&] {
    text += Shown(paragraph, charset) + "\n";
    paragraph.clear();
  };
  for (const std::string& line : message.lines) {
    paragraph += line;
    if (!paragraph.empty() && paragraph.back() == '\r') {
      paragraph.pop_back();
      add_paragraph();
    }
  }
  if (!paragraph.empty()) add_paragraph();
  text += "\n";
  return text;
}

std::string OneLine(int32_t number, int width, const Message& message) {
  const MessageCharset charset = DeclaredCharset(message);
  std::string text = PadLeft(std::to_string(number), width) + "  ";
  text += Column(Shown(message.from, charset), 20) + " ";
  text += Column(Shown(message.to, charset), 20) + " ";
  text += FormatFtsDate(message.date_written) + "  ";
  text += Shown(message.subject, charset) + "\n";
  return text;
}

void Out(const std::string& utf8) { CompanionOut(utf8); }

void Err(const std::string& text) { CompanionError("mvxdump", text); }

// Shows the chosen messages of the open base of `area`.
int ShowMessages(Area& area, const Options& options) {
  MessageBase& base = *area.base;
  const int32_t count = base.Count();
  if (!options.one_line) {
    Out(area.tag + ": " + std::to_string(count) + (count == 1 ? " message" : " messages") +
        ", scan position " + std::to_string(base.GetLastRead(area.ScanUserNumber())) + "\n\n");
  }
  if (options.range_given && options.first > count) {
    Err(area.tag + " holds " + std::to_string(count) + (count == 1 ? " message" : " messages") +
        ", no message " + std::to_string(options.first));
    return kExitFailed;
  }
  const int32_t last = std::min(options.last, count);
  const int width = static_cast<int>(std::to_string(last).size());
  int exit_code = kExitNormal;
  std::unique_ptr<Message> message;
  for (int32_t number = options.first; number <= last; ++number) {
    message = base.ReadMessage(number, std::move(message));
    if (message == nullptr) {
      Err("message " + std::to_string(number) + " cannot be read: error " +
          base.LastError().ToString());
      exit_code = kExitFailed;
      if (base.LastError() == BaseError::kSquishMessageBeingWritten) break;
      continue;
    }
    Out(options.one_line ? OneLine(number, width, *message) : FullText(number, *message));
  }
  return exit_code;
}

// Checks the base of `area` without opening it as a base: the check reads
// the files itself and also takes what no open would take.
int CheckBase(const Area& area) {
  const int32_t lock_timeout_ms = BaseOptions().lock_timeout_ms;
  const BaseCheck check = area.format == BaseType::kFts1
                              ? CheckMsgDir(area.path, lock_timeout_ms)
                              : CheckSquishBase(area.path, lock_timeout_ms);
  for (const std::string& problem : check.problems) Out("problem: " + problem + "\n");
  for (const std::string& note : check.notes) Out("note: " + note + "\n");
  const auto counted = [](std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string verdict = check.sound() ? "sound" : "unsound, " + counted(check.problems.size(), "problem");
  if (!check.notes.empty()) verdict += ", " + counted(check.notes.size(), "note");
  Out(area.tag + ": " + verdict + "\n");
  return check.sound() ? kExitNormal : kExitFailed;
}

int Run(const std::vector<std::string>& args) {
  Options options;
  std::string error;
  if (!ParseArguments(args, &options, &error)) return CompanionUsageError("mvxdump", error, kUsage);
  CompanionSession session(args);
  Area path_area;
  Area* area = &path_area;
  if (options.tag.empty()) {
    DescribePath(options.path, &path_area);
  } else {
    session.ReadConfiguration();
    area = &session.ConfiguredArea(options.tag);
  }
  if (options.task == Task::kCheck) return CheckBase(*area);
  // A base that cannot be opened is reported and ends the program.
  if (!area->OpenBase(/*read_only=*/true)) return kExitFailed;
  const int exit_code = ShowMessages(*area, options);
  area->CloseBase();
  return exit_code;
}

}  // namespace
}  // namespace morvex

int main(int argc, char** argv) {
  return morvex::CompanionMain("mvxdump", morvex::kUsage, argc, argv, morvex::Run);
}
