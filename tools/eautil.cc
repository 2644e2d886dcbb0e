// eautil: moves the user extended attributes of a file into a hold file and
// puts them back, so that the uuencoder can send them beside the file.
//
//   eautil FILE HOLD /s   moves FILE's user.* attributes into HOLD (created
//                         or replaced), removing them from FILE
//   eautil FILE HOLD /j   sets the attributes held in HOLD on FILE
//
// The switch may be written with '/' or '-', in either case. Exit code 0 on
// success; 1 when the work failed (the reason on standard error; a failed
// split leaves FILE's attributes in place, a damaged hold file changes
// nothing); 2 for a wrong command line. The hold file layout is described in
// src/filters/ea_hold_format.h and in the README.
#include <exception>
#include <string>
#include <vector>

#include "filters/ea_hold.h"
#include "platform/console.h"
#include "support/text.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

enum class Action { kNone, kSplit, kJoin };

Action ParseSwitch(const std::string& text) {
  if (text.size() != 2 || (text[0] != '/' && text[0] != '-')) return Action::kNone;
  char letter = morvex::UpperChar(text[1]);
  if (letter == 'S') return Action::kSplit;
  if (letter == 'J') return Action::kJoin;
  return Action::kNone;
}

int Fail(int code, const std::string& text) {
  morvex::platform::WriteStderr("eautil: " + text + "\n");
  return code;
}

int Run(const std::vector<std::string>& args) {
  Action action = args.size() == 4 ? ParseSwitch(args[3]) : Action::kNone;
  if (action == Action::kNone || args[1].empty() || args[2].empty()) {
    return Fail(kExitUsage,
                "usage: eautil FILE HOLD /s   (move FILE's user attributes into HOLD)\n"
                "       eautil FILE HOLD /j   (put the attributes held in HOLD back on FILE)");
  }
  std::string error;
  bool done = action == Action::kSplit ? morvex::SplitAttributes(args[1], args[2], &error)
                                       : morvex::JoinAttributes(args[1], args[2], &error);
  return done ? kExitOk : Fail(kExitFailed, error);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv, argv + argc));
  } catch (const std::exception& e) {
    return Fail(kExitFailed, std::string("unexpected fault: ") + e.what());
  }
}
