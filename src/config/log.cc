#include "config/log.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/settings.h"
#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "support/dates.h"
#include "support/exit_status.h"
#include "support/shared_file.h"
#include "support/switch_value.h"
#include "support/text.h"

namespace morvex {
namespace {

// How long opening the log waits for another run that is cutting it.
constexpr int kLogShareWaitMs = 5000;

constexpr char kDelete = 0x7F;

// How the console shows code page 850: as UTF-8, or converted into the
// locale's other character set.
struct ConsoleCharset {
  bool utf8 = true;
  std::unique_ptr<platform::Cp850Converter> converter;
};

struct LogState {
  platform::File file;
  std::string name;
  bool open = false;
  bool ended = false;
  std::optional<ConsoleCharset> console;  // taken from the locale once
  ConsoleCapture* capture = nullptr;
  int reports = 0;  // ReportError and FatalError calls since the start
};

LogState& State() {
  static LogState state;
  return state;
}

const ConsoleCharset& Console() {
  LogState& state = State();
  if (!state.console.has_value()) {
    ConsoleCharset charset;
    const std::string name = platform::LocaleCharset();
    charset.utf8 = platform::IsUtf8CharsetName(name);
    if (!charset.utf8) charset.converter = std::make_unique<platform::Cp850Converter>(name);
    state.console = std::move(charset);
  }
  return *state.console;
}

// Control characters shown as a caret and a letter ("^[" for ESC), so that
// a name or a line from outside cannot move the cursor, ring the bell or
// change the terminal's settings. Line feeds (between the lines of a text)
// and tabs are kept.
std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == kDelete) {
      out += "^?";
    } else if (code < 0x20 && c != '\n' && c != '\t') {
      out += '^';
      out += static_cast<char>(code + 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

// UTF-8 text with every C1 control character (U+0080 to U+009F, the bytes
// C2 80 to C2 9F) as '?': some terminals act on them as on ESC sequences.
std::string WithoutC1Controls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const bool c1 =
        utf8[i] == '\xC2' && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (c1) {
      out += '?';
      ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string ForLog(std::string_view text) { return platform::Cp850ToUtf8(EscapeControls(text)); }

void WriteOut(std::string_view bytes) {
  if (ConsoleCapture* capture = State().capture) {
    capture->out += bytes;
  } else {
    platform::WriteStdout(bytes);
  }
}

void WriteErr(std::string_view bytes) {
  if (ConsoleCapture* capture = State().capture) {
    capture->err += bytes;
  } else {
    platform::WriteStderr(bytes);
  }
}

std::string LogNameOf(const std::vector<std::string>& args, const std::string& config_name) {
  if (std::optional<std::string> log = LastSwitchValue(args, "LOG=")) return *log;
  PathParts parts = SplitPath(config_name);
  return parts.directory + parts.name + ".Log";
}

// An argument as the log shows it: the command line of a UTF-8 locale is
// UTF-8, while the texts of the program are code page 850.
std::string ArgumentText(const std::string& argument) {
  return Console().utf8 ? platform::Utf8ToCp850(argument) : argument;
}

std::string Argument(std::size_t index) {
  return index < g.args.size() ? ArgumentText(g.args[index]) : std::string();
}

std::string AllArguments() {
  std::string text;
  for (const std::string& argument : g.args) {
    if (!text.empty()) text += ' ';
    text += ArgumentText(argument);
  }
  return text;
}

// Where a log of `size` bytes cut to at most `limit` bytes starts: after the
// first line end of its last `limit` bytes, unless a line starts right there.
// `tail` holds those bytes.
std::size_t CutSkip(const char* tail, std::size_t limit, bool line_starts_at_cut) {
  if (line_starts_at_cut) return 0;
  for (std::size_t i = 0; i < limit; ++i) {
    if (tail[i] == '\n') return i + 1;
  }
  return limit;
}

// Cuts the log to at most its last `limit` bytes, in place, holding it
// exclusively, starting at the beginning of a line. The kept tail and the
// beginning it overwrites are read first, so that a failed write or
// truncation can put the beginning back.
void CutLog(const std::string& name, int64_t limit) {
  SharedFile file(name, kSharedExclusive);
  if (!file.is_open()) return;
  const int64_t size = file.Size();
  if (size <= limit) return;
  const std::size_t n = static_cast<std::size_t>(limit);
  // One byte more than the tail: the byte before it tells whether a line
  // starts where the tail does.
  std::unique_ptr<char[]> tail(new (std::nothrow) char[n + 1]);
  if (tail == nullptr) return;
  if (!file.Seek(size - limit - 1) || !file.ReadExact(tail.get(), n + 1)) return;
  const std::size_t skip = CutSkip(tail.get() + 1, n, tail[0] == '\n');
  const char* kept = tail.get() + 1 + skip;
  const std::size_t kept_size = n - skip;
  std::unique_ptr<char[]> head(new (std::nothrow) char[kept_size + 1]);
  if (head == nullptr) return;
  if (!file.Seek(0) || !file.ReadExact(head.get(), kept_size)) return;
  if (file.Seek(0) && file.Write(kept, kept_size) && file.Seek(static_cast<int64_t>(kept_size)) &&
      file.Truncate()) {
    return;
  }
  const int error = file.error();
  if (file.Seek(0) && file.Write(head.get(), kept_size)) return;
  WriteErr(ForConsole("Morvex: the log " + name +
                      " may be damaged, cutting it failed: " + FormatFileError(error)) +
           "\n");
}

// The two lines of a report, `h` being message 6 or 7 with the heading.
void Report(const std::string& h, std::string_view detail) {
  ++State().reports;
  LogLine(h);
  LogLine(detail);
  WriteErr(ForConsole(h) + "\n" + ForConsole(detail) + "\n");
}

}  // namespace

void ApplyCountry(const platform::CountryInfo* info) {
  g.country = 33;
  g.settings.language = kFrench;
  g.date_pattern = "jj/mm/aa";
  g.time_pattern = "hh:mm:ss";
  if (info == nullptr) return;
  g.country = info->country;
  switch (info->country) {
    case 1:
    case 44:
      g.settings.language = kEnglish;
      break;
    case 37:
    case 43:
    case 49:
      g.settings.language = kGerman;
      break;
    default:
      g.settings.language = kFrench;
      break;
  }
  const std::string separator(1, info->date_separator);
  switch (info->date_order) {
    case platform::DateOrder::kMonthDayYear:
      g.date_pattern = "mm" + separator + "jj" + separator + "aa";
      break;
    case platform::DateOrder::kDayMonthYear:
      g.date_pattern = "jj" + separator + "mm" + separator + "aa";
      break;
    case platform::DateOrder::kYearMonthDay:
      g.date_pattern = "aa" + separator + "mm" + separator + "jj";
      break;
  }
  // The locale gives no time separator of its own here: Linux locales write
  // the clock with colons.
  g.time_pattern = info->twelve_hour_clock ? "hh:mm:ss te" : "hh:mm:ss";
}

// Texts inside the program are code page 850 already; there is no process
// code page to set on Linux, only the conversion for people (ForLog,
// ForConsole).
int StartUp(const std::vector<std::string>& args) {
  LogState& state = State();
  g.args = args;
  const ConfigChoice config = ChooseConfigFile(args);
  g.program_dir = ProgramDirOf(config.name);
  platform::CountryInfo country;
  ApplyCountry(platform::QueryCountry(&country) ? &country : nullptr);
  state.console.reset();
  Console();

  state.name = LogNameOf(args, config.name);
  state.open = false;
  state.ended = false;
  const bool log_named = LastSwitchValue(args, "LOG=").has_value();
  if (!log_named && !platform::IsRegularFile(config.name)) return kExitNormal;
  if (int error = state.file.OpenAppend(state.name); error != platform::kOk) {
    WriteErr(ForConsole(MessageText(kMsgCannotOpenLog,
                                    Params({platform::FormatSystemError(error), state.name}))) +
             "\n");
    return kExitFatal;
  }
  // Waits while another run cuts the log; if that takes too long, the run
  // logs without the lock rather than not at all.
  state.file.ShareLock(kLogShareWaitMs);
  state.open = true;
  LogLine("-");
  LogLine(MessageText(kMsgLogStart, AllArguments()));
  return kExitNormal;
}

void EndOfRun() {
  LogState& state = State();
  if (state.ended) return;
  state.ended = true;
  if (!state.open) return;
  LogLine(MessageText(kMsgLogEnd, Argument(0)));
  state.file.Close();
  state.open = false;
  if (g.settings.log_size_limit > 0) CutLog(state.name, g.settings.log_size_limit);
}

void LogLine(std::string_view text) {
  LogState& state = State();
  if (!state.open) return;
  // One reading of the clock, so that date and time agree at midnight.
  const platform::LocalDateTime now = platform::Now();
  std::string stamp = FormatDays(g.date_pattern, DateToDays(now.day, now.month, now.year));
  stamp += " - ";
  stamp += FormatTime(g.time_pattern, TimeToSeconds(now.hour, now.minute, now.second));
  stamp += ' ';
  stamp = ForLog(stamp);
  std::string lines;
  std::size_t start = 0;
  do {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines += stamp;
    lines += ForLog(text.substr(start, end - start));
    lines += '\n';
    start = end + 1;
  } while (start < text.size());
  state.file.Write(lines.data(), lines.size());
}

void ReportError(std::string_view heading, std::string_view detail) {
  ClearProgress();
  Report(MessageText(kMsgErrorIn, heading), detail);
}

void FatalError(std::string_view heading, std::string_view detail) {
  ClearProgress();
  Report(MessageText(kMsgFatalErrorIn, heading), detail);
  EndRun(kExitFatal);
}

ScopedReportHeading::ScopedReportHeading()
    : saved_(g.config_location), exceptions_at_start_(std::uncaught_exceptions()) {}

ScopedReportHeading::ScopedReportHeading(std::string heading) : ScopedReportHeading() {
  Set(std::move(heading));
}

ScopedReportHeading::~ScopedReportHeading() {
  if (std::uncaught_exceptions() == exceptions_at_start_) g.config_location = std::move(saved_);
}

void ScopedReportHeading::Set(std::string heading) { g.config_location = std::move(heading); }

void ShowProgress(std::string_view text) {
  if (!OutputIsTerminal()) return;
  std::string line(1, '\r');
  line += ForConsole(text);
  line += platform::EraseToEndOfLine();
  WriteOut(line);
}

void ClearProgress() {
  if (!OutputIsTerminal()) return;
  std::string line(1, '\r');
  line += platform::EraseToEndOfLine();
  WriteOut(line);
}

void ClearToEol() {
  if (!OutputIsTerminal()) return;
  WriteOut(platform::EraseToEndOfLine());
}

void ConsoleLine(std::string_view text) { ConsoleRawLine(ForConsole(text)); }

void PrintLine(std::string_view text) { WriteOut(ForConsole(text) + "\n"); }

bool OutputIsTerminal() {
  if (ConsoleCapture* capture = State().capture) return capture->terminal;
  return platform::StdoutIsTerminal();
}

std::string ForConsole(std::string_view text) {
  const ConsoleCharset& console = Console();
  const std::string escaped = EscapeControls(text);
  return console.utf8 ? platform::Cp850ToUtf8(escaped) : console.converter->Convert(escaped);
}

std::string Utf8ForConsole(std::string_view utf8) {
  const std::string safe = EscapeControls(WithoutC1Controls(platform::ValidUtf8(utf8)));
  const ConsoleCharset& console = Console();
  return console.utf8 ? safe : console.converter->Convert(platform::Utf8ToCp850(safe));
}

void ConsoleRawLine(std::string_view bytes) {
  if (!OutputIsTerminal()) return;
  std::string line(bytes);
  line += '\n';
  WriteOut(line);
}

const std::string& LogFileName() { return State().name; }

int ReportCount() { return State().reports; }

void CaptureConsoleForTest(ConsoleCapture* capture) { State().capture = capture; }

void ResetLogForTest() {
  LogState& state = State();
  state.file.Close();
  state.name.clear();
  state.open = false;
  state.ended = false;
  state.console.reset();
  state.reports = 0;
}

}  // namespace morvex
