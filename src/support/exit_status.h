// Exit codes of the program and the one way a run ends early.
#ifndef MORVEX_SUPPORT_EXIT_STATUS_H_
#define MORVEX_SUPPORT_EXIT_STATUS_H_

namespace morvex {

enum ExitStatus : int {
  kExitNormal = 0,            // the run ended normally
  kExitFatal = 1,             // after a fatal report
  kExitCollectionIndex = 213, // a collection was asked for a position it does not hold
  kExitUnexpected = 216,      // any other unexpected fault
};

// Thrown to end the run early: a fatal report, a collection index error or a
// termination signal. It does not derive from std::exception, so only main()
// catches it; on its way there every object is destroyed, which releases the
// acquired message bases (a Squish base writes its header back on release)
// before the end-of-run log line is written.
struct RunEnd {
  int exit_code;
};

[[noreturn]] inline void EndRun(int exit_code) { throw RunEnd{exit_code}; }

}  // namespace morvex

#endif  // MORVEX_SUPPORT_EXIT_STATUS_H_
