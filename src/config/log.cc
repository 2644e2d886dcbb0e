#include "config/log.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/settings.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/file.h"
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

struct LogState {
  platform::File file;
  std::string name;
  bool open = false;
  bool ended = false;
  std::optional<bool> utf8;  // the locale's codeset is UTF-8; asked once
  ConsoleCapture* capture = nullptr;
};

LogState& State() {
  static LogState state;
  return state;
}

// Text for people: code page 850 as it is, or as UTF-8 on a UTF-8 locale.
std::string ForPeople(std::string_view text) {
  LogState& state = State();
  if (!state.utf8.has_value()) state.utf8 = platform::LocaleUsesUtf8();
  return *state.utf8 ? platform::Cp850ToUtf8(text) : std::string(text);
}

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

bool OutputIsTerminal() {
  if (ConsoleCapture* capture = State().capture) return capture->terminal;
  return platform::StdoutIsTerminal();
}

std::string ProgramDirOf(const std::vector<std::string>& args) {
  if (std::optional<std::string> config = LastSwitchValue(args, "CFG=")) {
    return SplitPath(*config).directory;
  }
  return args.empty() ? std::string() : SplitPath(args[0]).directory;
}

std::string LogNameOf(const std::vector<std::string>& args) {
  if (std::optional<std::string> log = LastSwitchValue(args, "LOG=")) return *log;
  PathParts parts = SplitPath(args.empty() ? std::string() : args[0]);
  return parts.directory + parts.name + ".Log";
}

std::string Argument(std::size_t index) {
  return index < g.args.size() ? g.args[index] : std::string();
}

// Cuts the log to its last `limit` bytes, in place, holding it exclusively.
// Both the kept tail and the beginning it overwrites are read first, so that
// a failed write or truncation can put the beginning back.
void CutLog(const std::string& name, int64_t limit) {
  SharedFile file(name, kSharedExclusive);
  if (!file.is_open()) return;
  const int64_t size = file.Size();
  if (size <= limit) return;
  const std::size_t n = static_cast<std::size_t>(limit);
  std::unique_ptr<char[]> head(new (std::nothrow) char[n]);
  std::unique_ptr<char[]> tail(new (std::nothrow) char[n]);
  if (head == nullptr || tail == nullptr) return;
  if (!file.Seek(0) || !file.ReadExact(head.get(), n)) return;
  if (!file.Seek(size - limit) || !file.ReadExact(tail.get(), n)) return;
  if (file.Seek(0) && file.Write(tail.get(), n) && file.Seek(limit) && file.Truncate()) return;
  const int error = file.error();
  if (file.Seek(0) && file.Write(head.get(), n)) return;
  WriteErr(ForPeople("Morvex: the log " + name +
                     " may be damaged, cutting it failed: " + FormatFileError(error) + "\n"));
}

// The two lines of a report, `h` being message 6 or 7 with the heading.
void Report(const std::string& h, std::string_view detail) {
  LogLine(h);
  LogLine(detail);
  WriteErr(ForPeople(h) + "\n" + ForPeople(detail) + "\n");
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
// code page to set on Linux, only the conversion for people (ForPeople).
int StartUp(const std::vector<std::string>& args) {
  LogState& state = State();
  g.args = args;
  g.program_dir = ProgramDirOf(args);
  platform::CountryInfo country;
  ApplyCountry(platform::QueryCountry(&country) ? &country : nullptr);
  state.utf8 = platform::LocaleUsesUtf8();

  state.name = LogNameOf(args);
  state.open = false;
  state.ended = false;
  if (int error = state.file.OpenAppend(state.name); error != platform::kOk) {
    WriteErr(ForPeople(MessageText(kMsgCannotOpenLog,
                                   Params({platform::FormatSystemError(error), state.name}))) +
             "\n");
    return kExitFatal;
  }
  // Waits while another run cuts the log; if that takes too long, the run
  // logs without the lock rather than not at all.
  state.file.ShareLock(kLogShareWaitMs);
  state.open = true;
  LogLine("-");
  LogLine(MessageText(kMsgLogStart,
                      Argument(0) + " " + Argument(1) + " " + Argument(2) + " " + Argument(3)));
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
  std::string line = FormatDays(g.date_pattern, DateToDays(now.day, now.month, now.year));
  line += " - ";
  line += FormatTime(g.time_pattern, TimeToSeconds(now.hour, now.minute, now.second));
  line += ' ';
  line += text;
  line = ForPeople(line);
  line += '\n';
  state.file.Write(line.data(), line.size());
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
  line += ForPeople(text);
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

void ConsoleLine(std::string_view text) { WriteOut(ForPeople(text) + "\n"); }

const std::string& LogFileName() { return State().name; }

void CaptureConsoleForTest(ConsoleCapture* capture) { State().capture = capture; }

void ResetLogForTest() {
  LogState& state = State();
  state.file.Close();
  state.name.clear();
  state.open = false;
  state.ended = false;
  state.utf8.reset();
}

}  // namespace morvex
