// The compiled language files MorvexFr.Msg, MorvexEn.Msg and MorvexDe.Msg that
// the build leaves beside the morvex binary.
//
// Convention for the whole program: code looks a message up with a literal
// number as the first argument, MessageText(154, ...). A number that travels in
// a variable is named once as such a literal, or listed in
// kNumbersPassedInVariables below. This test then checks that every number the
// code uses has a text in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testutil/message_file_reader.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

const char* const kLanguageFiles[] = {"MorvexFr.Msg", "MorvexEn.Msg", "MorvexDe.Msg"};

// Numbers the code holds in variables rather than writing them as a literal
// MessageText argument: the area definition errors an Area keeps in ErrorCode.
const int kNumbersPassedInVariables[] = {20, 21, 22, 23, 25};

std::map<std::string, ParsedMessageFile> LoadLanguageFiles() {
  std::map<std::string, ParsedMessageFile> files;
  for (const char* name : kLanguageFiles) {
    std::string bytes = ReadFile(BuildDir() + "/" + name);
    std::string error;
    ParsedMessageFile parsed;
    EXPECT_TRUE(ParseMessageFile(bytes, &parsed, &error)) << name << ": " << error;
    files[name] = parsed;
  }
  return files;
}

// (number, file) of every literal MessageText(number call under src/.
std::map<int, std::set<std::string>> NumbersUsedInCode() {
  static const std::regex kCall(R"(MessageText\(\s*(\d+))");
  std::map<int, std::set<std::string>> used;
  fs::path src = fs::path(SourceDir()) / "src";
  for (const auto& item : fs::recursive_directory_iterator(src)) {
    std::string ext = item.path().extension().string();
    if (!item.is_regular_file() || (ext != ".cc" && ext != ".h")) continue;
    std::string text = ReadFile(item.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it) {
      used[std::stoi((*it)[1].str())].insert(fs::relative(item.path(), src).string());
    }
  }
  for (int n : kNumbersPassedInVariables) used[n].insert("kNumbersPassedInVariables");
  return used;
}

TEST(MessageFilesTest, EveryFileParsesAndEveryTextFits255Characters) {
  for (const auto& [name, file] : LoadLanguageFiles()) {
    EXPECT_EQ(file.first, 1) << name;
    EXPECT_GE(file.first + file.count - 1, 204) << name;
    for (const auto& [number, entry] : file.entries) {
      EXPECT_NE(std::string("EWIHP?").find(entry.type), std::string::npos)
          << name << " message " << number << " has type " << entry.type;
      EXPECT_LE(entry.text.size(), 255u) << name << " message " << number;
      if (entry.type == '?') {
        EXPECT_EQ(entry.text, "") << name << " message " << number;
      }
    }
  }
}

TEST(MessageFilesTest, LanguagesDefineTheSameNumbersWithTheSameParameters) {
  std::map<std::string, ParsedMessageFile> files = LoadLanguageFiles();
  const ParsedMessageFile& english = files["MorvexEn.Msg"];
  ASSERT_FALSE(english.entries.empty());
  for (const auto& [name, file] : files) {
    EXPECT_EQ(file.DefinedNumbers(), english.DefinedNumbers()) << name;
    for (const auto& [number, entry] : file.entries) {
      auto other = english.entries.find(number);
      if (other == english.entries.end()) continue;
      EXPECT_EQ(PlaceholdersIn(entry.text), PlaceholdersIn(other->second.text))
          << name << " message " << number;
    }
  }
}

TEST(MessageFilesTest, EveryNumberTheCodeUsesHasATextInEveryLanguage) {
  std::map<std::string, ParsedMessageFile> files = LoadLanguageFiles();
  for (const auto& [number, where] : NumbersUsedInCode()) {
    for (const auto& [name, file] : files) {
      auto entry = file.entries.find(number);
      bool defined = entry != file.entries.end() && entry->second.type != '?';
      EXPECT_TRUE(defined) << "message " << number << " used in " << *where.begin()
                           << " has no text in " << name;
    }
  }
}

TEST(MessageFilesTest, HelpTextNamesEverySwitch) {
  const char* const kSwitches[] = {
      "-HELP",     "-?",         "-H",    "-LOG=",    "-CFG=",  "-NOSOUPIN", "-NOSOUPOUT",
      "-NOMSGFLT", "-NOFILEFLT", "-IDLE", "-INITPTR", "-DEBUG", "-RESCAN"};
  for (const auto& [name, file] : LoadLanguageFiles()) {
    ASSERT_TRUE(file.entries.count(156)) << name;
    const MessageFileEntry& help = file.entries.at(156);
    EXPECT_NE(help.type, '?') << name;
    EXPECT_LE(help.text.size(), 255u) << name;
    for (const char* s : kSwitches) {
      EXPECT_NE(help.text.find(s), std::string::npos) << name << " help lacks " << s;
    }
  }
}

// Location prefixes are followed directly by a line or record number, so they
// must end in a blank ("File x.Cfg, line 12"); an editor that strips trailing
// blanks from the source would glue them together.
TEST(MessageFilesTest, LocationPrefixesEndInABlank) {
  for (const auto& [name, file] : LoadLanguageFiles()) {
    for (int number : {5, 12, 39}) {
      ASSERT_TRUE(file.entries.count(number)) << name << " " << number;
      const std::string& text = file.entries.at(number).text;
      ASSERT_FALSE(text.empty()) << name << " " << number;
      EXPECT_EQ(text.back(), ' ') << name << " message " << number;
    }
  }
}

}  // namespace
}  // namespace morvex::testing
