// The log, the three report procedures and the console conventions.
//
// Console: reports (ReportError, FatalError) go to standard error; the banner,
// progress and the closing line to standard output. Progress is one line
// rewritten in place (carriage return, text, erase to end of line), drawn only
// when standard output is a terminal. Text is code page 850 and is converted to
// UTF-8 on a UTF-8 locale, on the console and in the log.
#ifndef MORVEX_CONFIG_LOG_H_
#define MORVEX_CONFIG_LOG_H_

#include <string>
#include <string_view>
#include <vector>

namespace morvex {

// Start-up work before the driver runs: country, language and date/time
// patterns from the locale; the log opened (name from argument 0 or the last
// -LOG= switch) and its "-" and message 9 lines written. Returns 0, or 1 when
// the log cannot be opened or created (message 8 was then written to standard
// error and the run must end with exit code 1).
int StartUp(const std::vector<std::string>& args);

// End-of-run handling: message 10, the log closed, then cut to LOGSIZELIMIT
// when it can be opened exclusively. Runs once; later calls do nothing.
void EndOfRun();

// One dated line in the log; the console is untouched.
void LogLine(std::string_view text);

// A non-fatal report: message 6 with `heading`, then `detail`, on the console
// (standard error) and in the log. The run goes on.
void ReportError(std::string_view heading, std::string_view detail);

// A fatal report: message 7 with `heading`, then `detail`, like ReportError;
// then the run ends with exit code 1 (throws RunEnd to unwind to main).
[[noreturn]] void FatalError(std::string_view heading, std::string_view detail);

// Console progress: carriage return, `text`, erase to the end of the line.
// Only on a terminal; nothing otherwise.
void ShowProgress(std::string_view text);
// Ends a progress display: carriage return and erase (only on a terminal).
void ClearProgress();
// Erase from the cursor to the end of the line (only on a terminal).
void ClearToEol();

// A whole line on standard output (banner, closing line, console messages).
void ConsoleLine(std::string_view text);

}  // namespace morvex

#endif  // MORVEX_CONFIG_LOG_H_
