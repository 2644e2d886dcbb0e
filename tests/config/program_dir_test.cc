/*
 * Tests how the configuration file is chosen from the arguments, MORVEX_CFG and the program's own
 * location, and how relative names are resolved against g.program_dir. ChooseConfigFile returns
 * the name and its source; ProgramDirOf takes the directory of a chosen file, which InProgramDir
 * then puts in front of relative names.
 */
#include "config/program_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/globals.h"
#include "config/run_state_guard.h"
#include "testutil/run_morvex.h"

namespace morvex::testing {
namespace {

TEST(ProgramDirTest, TheConfigurationComesFromTheSwitchThenTheVariableThenBesideTheProgram) {
  RunStateGuard state;
  const std::string cwd = state.cwd.path();
  const std::string built = BuildDir() + "/";
  struct Case {
    std::vector<std::string> args;
    const char* variable;  // MORVEX_CFG, or null
    std::string name;
    ConfigSource source;
  };
  // Beside the program, the extension of the program name is replaced by .Cfg ("/bbs/TOOL.EXE"
  // gives "/bbs/TOOL.Cfg"), and a relative program path is taken from the current directory. An
  // empty MORVEX_CFG counts as unset. The switch is matched in any case and also with a slash
  // prefix.
  const std::vector<Case> cases = {
      {{"/bbs/morvex"}, nullptr, "/bbs/morvex.Cfg", ConfigSource::kBesideProgram},
      {{"/bbs/TOOL.EXE"}, nullptr, "/bbs/TOOL.Cfg", ConfigSource::kBesideProgram},
      {{"./morvex", "-DEBUG"}, nullptr, cwd + "morvex.Cfg", ConfigSource::kBesideProgram},
      {{"bin/morvex"}, nullptr, cwd + "bin/morvex.Cfg", ConfigSource::kBesideProgram},
      // Found along PATH: the directory of the running program file.
      {{"morvex"}, nullptr, built + "morvex.Cfg", ConfigSource::kBesideProgram},
      {{"/bbs/morvex"}, "/etc/morvex/morvex.Cfg", "/etc/morvex/morvex.Cfg",
       ConfigSource::kEnvironment},
      {{"/bbs/morvex"}, "conf/bbs.cfg", cwd + "conf/bbs.cfg", ConfigSource::kEnvironment},
      {{"/bbs/morvex"}, "", "/bbs/morvex.Cfg", ConfigSource::kBesideProgram},
      // The last -CFG= wins over everything, relative to the current directory.
      {{"/bbs/morvex", "-CFG=/etc/One.Cfg", "/cfg=two.cfg"}, "/etc/x.cfg", cwd + "two.cfg",
       ConfigSource::kSwitch},
      {{"/bbs/morvex", "-Cfg=conf/My Setup.cfg", "-LOG=x.log"}, nullptr,
       cwd + "conf/My Setup.cfg", ConfigSource::kSwitch},
  };
  for (const Case& c : cases) {
    // nullopt removes the variable, so one case's value does not carry into the next.
    state.SetEnv(kConfigVariable,
                 c.variable ? std::optional<std::string>(c.variable) : std::nullopt);
    const ConfigChoice choice = ChooseConfigFile(c.args);
    // The last argument is printed to name the failing case.
    EXPECT_EQ(choice.name, c.name) << c.args.back();
    EXPECT_EQ(choice.source, c.source) << c.args.back();
  }
}

TEST(ProgramDirTest, RelativeNamesLieInProgramDirWhateverTheCurrentDirectory) {
  RunStateGuard state;
  g.program_dir = ProgramDirOf("/bbs/config/morvex.Cfg");
  EXPECT_EQ(g.program_dir, "/bbs/config/");
  // Relative names are appended unchanged to the directory, ".." included, while absolute and
  // empty names come back as given.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"areas.lst", "/bbs/config/areas.lst"},
      {"msg/net", "/bbs/config/msg/net"},
      {"../files/Files.BBS", "/bbs/config/../files/Files.BBS"},
      {"/var/spool/fido/in", "/var/spool/fido/in"},
      {"", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(InProgramDir(name), expected) << name;
}

}  // namespace
}  // namespace morvex::testing
