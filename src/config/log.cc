// Placeholder bodies so that the rest of the program links while the log is
// being written; replaced by the real log.
#include "config/log.h"

#include "config/message_catalog.h"
#include "platform/console.h"
#include "support/exit_status.h"

namespace morvex {

int StartUp(const std::vector<std::string>&) { return 0; }
void EndOfRun() {}
void LogLine(std::string_view) {}

void ReportError(std::string_view heading, std::string_view detail) {
  platform::WriteStderr(MessageText(6, heading) + "\n" + std::string(detail) + "\n");
}

void FatalError(std::string_view heading, std::string_view detail) {
  platform::WriteStderr(MessageText(7, heading) + "\n" + std::string(detail) + "\n");
  EndRun(kExitFatal);
}

void ShowProgress(std::string_view) {}
void ClearProgress() {}
void ClearToEol() {}
void ConsoleLine(std::string_view text) { platform::WriteStdout(std::string(text) + "\n"); }

}  // namespace morvex
