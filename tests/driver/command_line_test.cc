/*
 * Runs each argument, upper-cased, through ApplySwitch on fresh Settings. It checks the kind
 * returned and that only the one expected flag was set. A switch needs a leading dash or slash and
 * an exact name. A double dash is accepted only for help and version, so "--V" and "--DEBUG" are
 * unknown.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text.h"

namespace morvex {
namespace {

// Every boolean switch setting, so the loop can check that an argument turns on its own flag and
// leaves the rest off.
bool Settings::*const kSwitchFlags[] = {
    &Settings::debug,      &Settings::rescan,     &Settings::init_ptr,    &Settings::no_file_flt,
    &Settings::no_msg_flt, &Settings::no_soup_in, &Settings::no_soup_out,
};

TEST(CommandLineTest, SwitchesAreExactNamesAfterADashOrSlash) {
  struct Case {
    std::string argument;
    SwitchKind kind;
    bool Settings::*flag;  // the setting it turns on, or null
  };
  const Case cases[] = {
      {"-DEBUG", SwitchKind::kAccepted, &Settings::debug},
      {"/debug", SwitchKind::kAccepted, &Settings::debug},
      {"-RESCAN", SwitchKind::kAccepted, &Settings::rescan},
      {"-INITPTR", SwitchKind::kAccepted, &Settings::init_ptr},
      {"-NOFILEFLT", SwitchKind::kAccepted, &Settings::no_file_flt},
      {"/NOMSGFLT", SwitchKind::kAccepted, &Settings::no_msg_flt},
      {"-NOSOUPIN", SwitchKind::kAccepted, &Settings::no_soup_in},
      {"-NosoupOut", SwitchKind::kAccepted, &Settings::no_soup_out},
      {"-LOG=/tmp/Run.Log", SwitchKind::kAccepted, nullptr},
      {"/log=", SwitchKind::kAccepted, nullptr},
      {"-cfg=/etc/morvex.Cfg", SwitchKind::kAccepted, nullptr},
      {"-IDLE", SwitchKind::kIdle, nullptr},
      {"-?", SwitchKind::kHelp, nullptr},
      {"/h", SwitchKind::kHelp, nullptr},
      {"-Help", SwitchKind::kHelp, nullptr},
      {"--help", SwitchKind::kHelp, nullptr},
      {"-V", SwitchKind::kVersion, nullptr},
      {"/version", SwitchKind::kVersion, nullptr},
      {"--version", SwitchKind::kVersion, nullptr},
      {"--V", SwitchKind::kUnknown, nullptr},
      {"--DEBUG", SwitchKind::kUnknown, nullptr},
      {"-DEBU", SwitchKind::kUnknown, nullptr},
      {"-DEBUGX", SwitchKind::kUnknown, nullptr},
      {"-LOG", SwitchKind::kUnknown, nullptr},
      {"-", SwitchKind::kUnknown, nullptr},
      {"- DEBUG", SwitchKind::kUnknown, nullptr},
      {"FOO", SwitchKind::kNotASwitch, nullptr},
      {"DEBUG", SwitchKind::kNotASwitch, nullptr},
      {"", SwitchKind::kNotASwitch, nullptr},
      {"\\DEBUG", SwitchKind::kNotASwitch, nullptr},
  };
  for (const Case& c : cases) {
    Settings settings;
    // The argument is upper-cased first, so lower and mixed case such as "/debug" or "-NosoupOut"
    // match like their upper-case forms; the streamed argument names the failing case.
    EXPECT_EQ(ApplySwitch(UpperCase(c.argument), &settings), c.kind) << c.argument;
    // The setting it names is on, and nothing else.
    for (bool Settings::*flag : kSwitchFlags) {
      // For cases whose flag is null, such as "-LOG=" or "-IDLE", this requires every flag to stay
      // off.
      EXPECT_EQ(settings.*flag, flag == c.flag) << c.argument;
    }
  }
}

}  // namespace
}  // namespace morvex
