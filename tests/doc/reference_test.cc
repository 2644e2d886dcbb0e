// The documentation checked against the program: every keyword, word,
// variable and switch the readers know is documented in
// doc/configuration.md (and every switch in the manual page), every example
// of the reference is read by the real configuration reader without a
// report, the log example is what a run of the demo logs, and the first
// configuration of the README runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area.h"
#include "areas/file_area.h"
#include "config/config_reader.h"
#include "config/globals.h"
#include "config/run_state_guard.h"
#include "driver/command_line.h"
#include "driver/config_hooks.h"
#include "driver/run_lists.h"
#include "files/file_filter.h"
#include "files/file_request.h"
#include "files/template_variables.h"
#include "filters/condition_term.h"
#include "filters/message_action.h"
#include "filters/message_filter.h"
#include "msgbase/message.h"
#include "support/exit_status.h"
#include "support/text.h"
#include "testutil/english_texts.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::Lines;
using testing::ReadFile;
using testing::SourceDir;

std::string Reference() { return ReadFile(SourceDir() + "/doc/configuration.md"); }

// The text of the level-2 section `title`, up to the next level-2 heading.
std::string Section(const std::string& doc, const std::string& title) {
  const std::string heading = "\n## " + title + "\n";
  const std::size_t start = doc.find(heading);
  if (start == std::string::npos) return "";
  const std::size_t end = doc.find("\n## ", start + heading.size());
  return doc.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The code spans of a text: `...`.
std::vector<std::string> CodeSpans(std::string_view text) {
  std::vector<std::string> spans;
  std::size_t at = 0;
  while ((at = text.find('`', at)) != std::string_view::npos) {
    const std::size_t end = text.find('`', at + 1);
    if (end == std::string_view::npos) break;
    spans.emplace_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return spans;
}

// Whether `word` opens a code span of `text` (`WORD` or `WORD argument`).
bool InCode(const std::string& text, std::string_view word) {
  for (const std::string& span : CodeSpans(text)) {
    if (span == word || span.starts_with(std::string(word) + ' ')) return true;
  }
  return false;
}

// The first cell of each table row of a text, and its last cell.
struct TableRow {
  std::string first;
  std::string last;
};
std::vector<TableRow> TableRows(const std::string& text) {
  std::vector<TableRow> rows;
  for (const std::string& line : Lines(text)) {
    if (!line.starts_with("| ") || line.starts_with("|---")) continue;
    std::vector<std::string> cells;
    std::size_t at = 1;
    while (at < line.size()) {
      const std::size_t end = line.find(" |", at);
      if (end == std::string::npos) break;
      cells.push_back(line.substr(at + 1, end - at - 1));
      at = end + 2;
    }
    if (!cells.empty()) rows.push_back({cells.front(), cells.back()});
  }
  return rows;
}

struct Fenced {
  std::string info;
  std::string text;
};
std::vector<Fenced> FencedBlocks(const std::string& doc) {
  std::vector<Fenced> blocks;
  std::vector<std::string> lines = Lines(doc);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("```") || lines[i].size() == 3) continue;
    Fenced block{lines[i].substr(3), ""};
    for (++i; i < lines.size() && lines[i] != "```"; ++i) block.text += lines[i] + "\n";
    blocks.push_back(block);
  }
  return blocks;
}

TEST(ReferenceTest, EveryKeywordAndWordOfTheReadersIsDocumented) {
  const std::string doc = Reference();
  ASSERT_FALSE(doc.empty());
  struct Group {
    const char* section;
    std::vector<std::string_view> words;
    bool table_row;  // must head a row of a table
  } groups[] = {
      {"Keywords", ConfigKeywords(), true},
      {"Message filters", FilterBlockKeywords(), true},
      {"Message filters", TermWords(), true},
      {"Message filters", ActionWords(), true},
      {"Message filters", ReplyOptionWords(), false},
      {"Message filters", ActionOptionWords(), false},
      {"File filters", FileFilterKeywords(), true},
      {"File filters", FileFilterWords(), false},
  };
  for (const Group& group : groups) {
    const std::string section = Section(doc, group.section);
    ASSERT_FALSE(section.empty()) << group.section;
    std::vector<std::string> heads;
    for (const TableRow& row : TableRows(section)) heads.push_back(row.first);
    for (std::string_view word : group.words) {
      if (group.table_row) {
        const bool has_row =
            std::find(heads.begin(), heads.end(), "`" + std::string(word) + "`") != heads.end();
        EXPECT_TRUE(has_row) << word << " has no row in " << group.section;
      } else {
        EXPECT_TRUE(InCode(section, word)) << word << " is not in " << group.section;
      }
    }
  }
}

TEST(ReferenceTest, EveryTemplateVariableIsDocumented) {
  testing::RunStateGuard guard;
  TemplateVariableList variables;
  SetGlobalVariables(variables);
  Message message;
  Area area;
  FileArea file_area;
  for (std::string_view prefix : {kOriginalPrefix, kForwardPrefix}) {
    SetMessageVariables(variables, prefix, message);
    SetAreaVariables(variables, prefix, area);
  }
  SetFileAreaVariables(variables, file_area);
  for (std::string_view name : {kRequestVariable, kFilesFoundVariable, kFilesSearchedVariable}) {
    variables.SetVariable(name, "");
  }
  const std::string section = Section(Reference(), "Templates");
  ASSERT_GT(variables.Count(), 40);
  for (const TemplateVariable* variable : variables) {
    EXPECT_TRUE(InCode(section, "{" + variable->name + "}")) << variable->name;
  }
}

TEST(ReferenceTest, EverySwitchIsDocumentedHereAndInTheManualPage) {
  const std::string section = Section(Reference(), "Switches");
  const std::string manual = ReadFile(SourceDir() + "/doc/man/morvex.1");
  ASSERT_FALSE(manual.empty());
  // Switches are written in any case ("--help" is the switch "-HELP").
  const std::string upper_manual = UpperCase(manual);
  for (std::string_view name : SwitchNames()) {
    const std::string written = "-" + std::string(name);
    bool documented = false;
    for (const std::string& span : CodeSpans(section)) {
      const std::string upper_span = UpperCase(span);
      if (upper_span == written || (name.ends_with('=') && upper_span.starts_with(written))) {
        documented = true;
      }
    }
    EXPECT_TRUE(documented) << written;
    // roff writes a minus sign as \-.
    std::string roff;
    for (char c : written) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(Contains(upper_manual, roff)) << written << " in morvex.1";
  }
}

// Every example of the reference, read after the first configuration by the
// real reader, in a program directory holding the files the examples name.
class ReferenceExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InstallLanguageFilesInto(guard_.cwd.path());
    g.program_dir = guard_.cwd.path();
    // LORAPATH lora: a Config.Dat whose system path is empty, so that the
    // message boards and file areas (none) are read beside it.
    guard_.cwd.Write("lora/Config.Dat", std::string(4156, '\0'));
    guard_.cwd.Write("SysMsg.Dat", "");
    guard_.cwd.Write("SysFile.Dat", "");
  }

  // Reads `text` as a configuration; the exit code of a fatal report or 0,
  // and what was reported.
  int Read(const std::string& text, std::string* reports) {
    guard_.cwd.Write("example.Cfg", text);
    guard_.console.err.clear();
    g.settings = Settings();
    RunLists lists;
    int exit_code = 0;
    try {
      ReadConfig("example.Cfg", ProgramConfigHooks());
    } catch (const RunEnd& end) {
      exit_code = end.exit_code;
    }
    *reports = guard_.console.err;
    return exit_code;
  }

  testing::RunStateGuard guard_;
};

TEST_F(ReferenceExamplesTest, EveryExampleIsReadWithoutAReport) {
  const std::string doc = Reference();
  std::vector<std::string> examples;
  for (const Fenced& block : FencedBlocks(doc)) {
    if (block.info == "morvex.Cfg") {
      examples.push_back(block.text);
    } else if (block.info.find('.') != std::string::npos) {
      guard_.cwd.Write(block.info, block.text);  // a file an example reads
    }
  }
  ASSERT_GE(examples.size(), 8u);
  for (const TableRow& row : TableRows(Section(doc, "Keywords"))) {
    for (const std::string& span : CodeSpans(row.last)) examples.push_back(span + "\n");
  }
  const std::string first = examples.front();
  std::map<std::string, bool> exemplified;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const std::string text = i == 0 ? first : first + examples[i];
    std::string reports;
    EXPECT_EQ(Read(text, &reports), 0) << examples[i] << reports;
    EXPECT_EQ(reports, "") << examples[i];
    for (const std::string& line : Lines(examples[i])) {
      exemplified[line.substr(0, line.find(' '))] = true;
    }
  }
  for (std::string_view keyword : ConfigKeywords()) {
    EXPECT_TRUE(exemplified[std::string(keyword)]) << keyword << " has no example";
  }
}

// The date and time that begin every log line.
std::string WithoutStamp(const std::string& line) {
  const std::size_t dash = line.find(" - ");
  if (dash == std::string::npos) return line;
  const std::size_t blank = line.find(' ', dash + 3);
  return blank == std::string::npos ? "" : line.substr(blank + 1);
}

TEST(ReferenceRunTest, TheLogExampleIsWhatTheDemoLogs) {
  testing::TempDir dir;
  fs::copy(SourceDir() + "/examples/demo", dir.path(), fs::copy_options::recursive);
  testing::InstallMorvexInto(dir.path());
  testing::RunOptions options;
  options.cwd = dir.path();
  testing::RunResult run = RunProgramForTest(testing::MorvexBinary(), {}, options, "./morvex");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> logged;
  for (const std::string& line : Lines(dir.Read("morvex.Log")))
    logged.push_back(WithoutStamp(line));

  std::vector<std::string> documented;
  for (const Fenced& block : FencedBlocks(Reference())) {
    if (block.info != "log") continue;
    for (const std::string& line : Lines(block.text)) documented.push_back(WithoutStamp(line));
  }
  // The start line is logged before the configuration says ENGLISH, in the
  // language of the locale; the reference shows it as an English locale has it.
  ASSERT_GE(documented.size(), 2u);
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(documented[1], testing::English(kMsgLogStart, {"./morvex"}));
  documented.erase(documented.begin() + 1);
  logged.erase(logged.begin() + 1);
  EXPECT_EQ(documented, logged);
}

TEST(ReferenceRunTest, TheFirstConfigurationOfTheReadmeRuns) {
  std::string config;
  for (const Fenced& block : FencedBlocks(ReadFile(SourceDir() + "/README.md"))) {
    if (block.info == "morvex.Cfg") config = block.text;
  }
  ASSERT_FALSE(config.empty());
  testing::TempDir dir;
  dir.Write("morvex.Cfg", config);
  const std::string morvex = testing::InstallMorvexInto(dir.path());
  testing::RunOptions options;
  options.cwd = dir.path();
  // The README says to create the base directories and the file list.
  for (const char* directory : {"msg", "msg/netmail", "files"})
    fs::create_directories(dir / directory);
  dir.Write("files/files.bbs", "");
  testing::RunResult run = RunProgramForTest(morvex, {}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(dir.Exists("msg/general.sqd"));
}

}  // namespace
}  // namespace morvex
