// The console: standard output and standard error.
//
// Texts are written as the bytes given; converting code page 850 for a UTF-8
// terminal is the caller's business (see code_page.h, locale.h).
#ifndef MORVEX_PLATFORM_CONSOLE_H_
#define MORVEX_PLATFORM_CONSOLE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace morvex::platform {

// Standard output is a terminal (not a file, pipe or /dev/null).
bool StdoutIsTerminal();
// Standard error is a terminal.
bool StderrIsTerminal();

// Write every byte, retrying after signals and short writes. Return 0 or an
// errno value (EPIPE when the reader has gone).
int WriteStdout(std::string_view bytes);
int WriteStderr(std::string_view bytes);

// Reads standard input to its end into *bytes. Returns 0 or an errno value;
// kErrorFileTooBig (and nothing kept) once more than `max_size` bytes came.
int ReadStdin(uint64_t max_size, std::string* bytes);

// The sequence that erases from the cursor to the end of the line on the
// terminal (ANSI "ESC [ K", understood by every terminal in use today).
std::string_view EraseToEndOfLine();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_CONSOLE_H_
