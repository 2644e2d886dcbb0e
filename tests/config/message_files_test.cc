// The compiled language files MorvexFr.Msg, MorvexEn.Msg and MorvexDe.Msg that
// the build leaves beside the morvex binary.
//
// Convention for the whole program: code looks a message up by its name,
// MessageText(kMsgUnknownSwitch, ...), never by a literal number. The names
// come from lang/morvex_en.txt (NUMBER NAME TYPE TEXT) through the generated
// config/message_ids.h, so every name the code can use is a name of that
// source; this test checks that each has a text in every language and that
// no literal number is looked up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/message_ids.h"
#include "testutil/message_file_reader.h"
#include "testutil/run_morvex.h"
#include "testutil/temp_dir.h"

namespace morvex::testing {
namespace {

namespace fs = std::filesystem;

const char* const kLanguageFiles[] = {"MorvexFr.Msg", "MorvexEn.Msg", "MorvexDe.Msg"};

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

// name -> number of every named message of the English source.
std::map<std::string, int> NamedMessages() {
  static const std::regex kNamed(R"(^(\d+)\s+([A-Z][A-Za-z0-9]+)\s+[EWIHP](\s|$))");
  std::map<std::string, int> names;
  std::istringstream source(ReadFile(SourceDir() + "/lang/morvex_en.txt"));
  for (std::string line; std::getline(source, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kNamed)) names["kMsg" + m[2].str()] = std::stoi(m[1].str());
  }
  return names;
}

// "file:line" of every MessageText call under src/ and tools/ whose first
// argument is a literal number.
std::vector<std::string> LiteralNumberLookups() {
  static const std::regex kCall(R"(MessageText\(\s*\d)");
  std::vector<std::string> found;
  for (const char* dir : {"src", "tools"}) {
    fs::path root = fs::path(SourceDir()) / dir;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      std::string ext = item.path().extension().string();
      if (!item.is_regular_file() || (ext != ".cc" && ext != ".h")) continue;
      std::string text = ReadFile(item.path().string());
      for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it) {
        auto line = std::count(text.begin(), text.begin() + it->position(), '\n') + 1;
        found.push_back(fs::relative(item.path(), SourceDir()).string() + ":" +
                        std::to_string(line));
      }
    }
  }
  return found;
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

// The code can use no other names than these (config/message_ids.h is
// written from the same source), so every message it names has a text.
TEST(MessageFilesTest, EveryNamedMessageHasATextInEveryLanguage) {
  std::map<std::string, ParsedMessageFile> files = LoadLanguageFiles();
  std::map<std::string, int> names = NamedMessages();
  ASSERT_EQ(names["kMsgUnknownKeyword"], kMsgUnknownKeyword);
  for (const auto& [message, number] : names) {
    for (const auto& [name, file] : files) {
      auto entry = file.entries.find(number);
      bool defined = entry != file.entries.end() && entry->second.type != '?';
      EXPECT_TRUE(defined) << message << " (" << number << ") has no text in " << name;
    }
  }
}

TEST(MessageFilesTest, CodeLooksMessagesUpByName) {
  for (const std::string& where : LiteralNumberLookups()) {
    ADD_FAILURE() << where << ": MessageText with a literal number; use its kMsg name";
  }
}

TEST(MessageFilesTest, HelpTextNamesEverySwitch) {
  const char* const kSwitches[] = {
      "-HELP",     "-?",        "-H",    "-LOG=",    "-CFG=",  "-NOSOUPIN", "-NOSOUPOUT",
      "-NOMSGFLT", "-NOFILEFLT", "-IDLE", "-INITPTR", "-DEBUG", "-RESCAN",   "-VERSION",
      "-V",        "MORVEX_CFG"};
  for (const auto& [name, file] : LoadLanguageFiles()) {
    // The help is three messages, shown one after the other.
    std::string help;
    for (int number : {kMsgHelp, kMsgHelpStages, kMsgHelpHelpAndVersion}) {
      ASSERT_TRUE(file.entries.count(number)) << name << " " << number;
      EXPECT_EQ(file.entries.at(number).type, 'H') << name << " " << number;
      help += file.entries.at(number).text;
    }
    for (const char* s : kSwitches) {
      EXPECT_NE(help.find(s), std::string::npos) << name << " help lacks " << s;
    }
  }
}

// Location prefixes are followed directly by a line or record number, so they
// must end in a blank ("File x.Cfg, line 12"); an editor that strips trailing
// blanks from the source would glue them together.
TEST(MessageFilesTest, LocationPrefixesEndInABlank) {
  for (const auto& [name, file] : LoadLanguageFiles()) {
    for (int number : {kMsgFileRecordPrefix, kMsgFileLinePrefix, kMsgFilterLinePrefix}) {
      ASSERT_TRUE(file.entries.count(number)) << name << " " << number;
      const std::string& text = file.entries.at(number).text;
      ASSERT_FALSE(text.empty()) << name << " " << number;
      EXPECT_EQ(text.back(), ' ') << name << " message " << number;
    }
  }
}

}  // namespace
}  // namespace morvex::testing
