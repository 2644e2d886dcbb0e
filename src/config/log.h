// The log, the three report procedures and the console conventions.
//
// Console: reports (ReportError, FatalError, the message-8 line when the log
// cannot be opened) go to standard error; the banner, progress and the closing
// line to standard output, and only when it is a terminal, so a run from cron
// that goes well prints nothing. Progress is one line rewritten in place
// (carriage return, text, erase to end of line).
//
// Texts are code page 850. The log is always written in UTF-8, whatever the
// locale, so one log never mixes encodings; the console gets UTF-8 unless the
// locale's character set is another one, into which the texts are converted
// (iconv). In both, a control character of a text (a text may carry names and
// lines from packets, messages and file lists) is shown escaped, "^[" for
// ESC, "^G" for BEL, "^?" for DEL; only the line feed, which separates the
// lines of a text, and the tab pass as they are.
//
// The log is a text file with LF line ends, opened for appending for the whole
// run. While it is open the run holds a shared lock on it, so that another run
// ending meanwhile does not cut it under this one's feet (a run cuts the log
// only when it can open it exclusively).
#ifndef MORVEX_CONFIG_LOG_H_
#define MORVEX_CONFIG_LOG_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/locale.h"

namespace morvex {

// Start-up work before the driver runs, in this order:
//  - g.args is set;
//  - g.program_dir becomes the directory of the configuration that
//    ChooseConfigFile (program_dir.h) names, absolute, with its '/'. The
//    driver takes g.program_dir as it is and does not derive it again;
//  - country, language and date/time patterns from the locale (ApplyCountry),
//    and the console's character set;
//  - the log opened: the name of the last -LOG= switch, taken as written
//    (relative to the current directory), else the configuration's name with
//    its extension replaced by "Log" ("morvex.Log" beside "morvex.Cfg");
//    created when missing. Without -LOG=, no log is opened while the
//    configuration does not exist: the driver then reports that, and no log
//    is left behind in a directory that holds no configuration;
//  - the log lines "-" and message 9 (every argument, joined by blanks).
// Returns 0, or 1 when the log cannot be opened or created: message 8 (the
// system error, the name) was then written to standard error and the run must
// end with exit code 1. EndOfRun may still be called; it does nothing then.
int StartUp(const std::vector<std::string>& args);

// End-of-run handling: message 10 with argument 0 in the log, the log closed,
// then, when LOGSIZELIMIT is not 0, the log cut to at most its last
// LOGSIZELIMIT bytes if it is longer and can be opened exclusively (no other
// run has it open). The kept part starts at the beginning of a line. The cut
// happens in place and never leaves a garbled log behind silently: a failed
// read leaves the log as it was, a failed write or truncation puts the
// original beginning back. Runs once; later calls do nothing.
void EndOfRun();

// Dated lines in the log: date, " - ", time, a blank, the text, LF; a text of
// several lines (separated by LF; a last LF ends the last line) gives one
// dated line for each. The console is untouched. Nothing happens while no log
// is open; a failed write is not reported.
void LogLine(std::string_view text);

// A non-fatal report: the progress line cleared, message 6 with `heading`,
// then `detail`, in the log and on standard error. The run goes on.
void ReportError(std::string_view heading, std::string_view detail);

// A fatal report: message 7 with `heading`, then `detail`, like ReportError;
// then the run ends with exit code 1 (throws RunEnd to unwind to main).
[[noreturn]] void FatalError(std::string_view heading, std::string_view detail);

// The heading of reports (g.config_location) for the length of a scope: the
// one place that changes it and puts it back. Constructed, it keeps the
// heading of the moment (and, given one, makes `heading` the current one);
// destroyed at the normal end of its scope, it puts the kept heading back.
// A fatal report or a fault unwinding through it leaves the heading of the
// place where the run stopped, which the report of an unexpected fault then
// names (ReportUnexpectedFault, run_end.h).
class ScopedReportHeading {
 public:
  ScopedReportHeading();
  explicit ScopedReportHeading(std::string heading);
  ~ScopedReportHeading();
  ScopedReportHeading(const ScopedReportHeading&) = delete;
  ScopedReportHeading& operator=(const ScopedReportHeading&) = delete;

  // Makes `heading` the current one (the next line of a file being read).
  void Set(std::string heading);

 private:
  std::string saved_;
  int exceptions_at_start_;
};

// Console progress: carriage return, `text`, erase to the end of the line.
// Only on a terminal; nothing otherwise.
void ShowProgress(std::string_view text);
// Ends a progress display: carriage return and erase (only on a terminal).
void ClearProgress();
// Erase from the cursor to the end of the line (only on a terminal).
void ClearToEol();

// A whole line on standard output, only when it is a terminal (the closing
// line, console messages).
void ConsoleLine(std::string_view text);

// The text and a line feed on standard output, terminal or not: the answer
// to a switch that asks for it (help, version).
void PrintLine(std::string_view text);

// Standard output is a terminal (when captured: the capture says so).
bool OutputIsTerminal();

// `text` as the console shows it: converted into its character set, control
// characters escaped. For lines built of console text and terminal sequences
// (the coloured banner), written with ConsoleRawLine.
std::string ForConsole(std::string_view text);
// UTF-8 text as the console shows it, for the companion programs, which show
// messages in the character set the messages declare: a byte that begins no
// well-formed character and a C1 control character (U+0080 to U+009F) become
// '?', the other control characters are escaped as ForConsole escapes them;
// on a console whose character set is not UTF-8 the text is then converted
// into it through code page 850 (what that lacks becomes '?').
std::string Utf8ForConsole(std::string_view utf8);
// Bytes made for the console and a line feed on standard output, only when it
// is a terminal.
void ConsoleRawLine(std::string_view bytes);

// The name of this run's log (empty before StartUp).
const std::string& LogFileName();

// How many reports (ReportError and FatalError) the run has made so far.
int ReportCount();

// Sets g.country, g.settings.language, g.date_pattern and g.time_pattern from
// the country information of the system; null (the query failed) keeps the
// defaults 33, French, "jj/mm/aa", "hh:mm:ss". Countries 1 and 44 choose
// English, 37, 43 and 49 German, every other French. Part of StartUp.
void ApplyCountry(const platform::CountryInfo* info);

// --- For tests. ---

// What the console received while captured.
struct ConsoleCapture {
  std::string out;        // standard output
  std::string err;        // standard error
  bool terminal = false;  // standard output counts as a terminal
};
// Sends console output into *capture instead of the real console; nullptr
// gives the real console back.
void CaptureConsoleForTest(ConsoleCapture* capture);
// Closes the log without a last line and forgets the run, so that StartUp
// and EndOfRun can run again; the console's character set is taken from the
// locale anew.
void ResetLogForTest();

}  // namespace morvex

#endif  // MORVEX_CONFIG_LOG_H_
