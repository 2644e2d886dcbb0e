/*
 * Reads a keyword configuration file into g.settings one line at a time and passes the keywords
 * owned by other layers to the callbacks in ConfigHooks. A static table maps each keyword name to
 * a kind and, for settings kept here, a member pointer into Settings. Handle looks up each line's
 * keyword and switches on its kind. INCLUDE recurses through Read, which keeps the device and
 * inode of every open file in reading_, so a file that includes itself, directly or through
 * others, is refused, and nesting stops at kMaxConfigDepth. ReadLines sets each line as the report
 * heading, so fatal reports name the file and line.
 */
#include "config/config_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_file.h"
#include "config/globals.h"
#include "config/log.h"
#include "config/message_catalog.h"
#include "config/program_dir.h"
#include "config/run_end.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

// Length bound for the two SOUP text settings; every other Text entry uses kShortStringMax.
constexpr std::size_t kSoupTextMax = 80;  // SOUPEMAIL, SOUPORGANIZATION

// Each kind selects one case in ConfigReader::Handle.
enum class Keyword {
  kArea,
  kFileArea,
  kLoraPath,
  kAreasBbs,
  kSquishCfg,
  kMainAddress,
  kNumber,
  kFlag,
  kLanguage,
  kMessageFilter,
  kFileFilter,
  kAfxScan,
  kAfxUnscan,
  kInclude,
  kTemplate,
  kAreasWrittenTo,
  kDirectory,
  kText,
};

// One keyword of the configuration and what it sets. The member pointers
// are used by the kinds that need them (number, flag, directory, text,
// template).
struct KeywordEntry {
  std::string_view name;
  Keyword kind;
  // Only the pointer matching `kind` is set and the rest stay null; Handle dereferences just the
  // one its case needs.
  int32_t Settings::*number = nullptr;
  bool Settings::*flag = nullptr;
  std::string Settings::*text = nullptr;
  std::optional<TemplateLines> Settings::*block = nullptr;
  // Read only for kText entries, and passed to ShortString as the bound.
  std::size_t text_max = kShortStringMax;
  // Read only for kLanguage entries, and copied into settings.language.
  int language = 0;
};

// These helpers build an entry with its kind and the one member pointer that kind needs.
KeywordEntry Number(std::string_view name, int32_t Settings::*member) {
  return {.name = name, .kind = Keyword::kNumber, .number = member};
}
KeywordEntry Flag(std::string_view name, bool Settings::*member) {
  return {.name = name, .kind = Keyword::kFlag, .flag = member};
}
KeywordEntry Text(std::string_view name, std::string Settings::*member,
                  std::size_t max = kShortStringMax) {
  return {.name = name, .kind = Keyword::kText, .text = member, .text_max = max};
}
KeywordEntry Directory(std::string_view name, std::string Settings::*member) {
  return {.name = name, .kind = Keyword::kDirectory, .text = member};
}
KeywordEntry Template(std::string_view name, std::optional<TemplateLines> Settings::*member) {
  return {.name = name, .kind = Keyword::kTemplate, .block = member};
}
KeywordEntry LanguageKeyword(std::string_view name, int language) {
  return {.name = name, .kind = Keyword::kLanguage, .language = language};
}

// Built once on first call. Its order is the order ConfigKeywords reports, and FindKeyword returns
// the first entry whose name matches.
const std::vector<KeywordEntry>& KeywordTable() {
  static const std::vector<KeywordEntry> table = {
      {.name = "AREA", .kind = Keyword::kArea},
      {.name = "AREADEF", .kind = Keyword::kArea},
      {.name = "FILEAREA", .kind = Keyword::kFileArea},
      {.name = "LORAPATH", .kind = Keyword::kLoraPath},
      {.name = "AREASBBS", .kind = Keyword::kAreasBbs},
      {.name = "SQUISHCFG", .kind = Keyword::kSquishCfg},
      {.name = "MAINADDRESS", .kind = Keyword::kMainAddress},
      Number("FIDOUSERNO", &Settings::fido_user_no),
      Number("SQUISHUSERNO", &Settings::squish_user_no),
      Flag("DEBUG", &Settings::debug),
      Flag("RESCAN", &Settings::rescan),
      {.name = "BEGINFILTER", .kind = Keyword::kMessageFilter},
      {.name = "BEGINFILEFILTER", .kind = Keyword::kFileFilter},
      LanguageKeyword("ENGLISH", kEnglish),
      LanguageKeyword("FRANCAIS", kFrench),
      LanguageKeyword("DEUTSCH", kGerman),
      Number("LOGSIZELIMIT", &Settings::log_size_limit),
      {.name = "AFXSCAN", .kind = Keyword::kAfxScan},
      {.name = "AFXUNSCAN", .kind = Keyword::kAfxUnscan},
      {.name = "INCLUDE", .kind = Keyword::kInclude},
      Template("AFXFOUNDHDR", &Settings::afx_found_hdr),
      Template("FORWARDHDR", &Settings::forward_hdr),
      Template("AFXFOUNDFTR", &Settings::afx_found_ftr),
      Number("AFXMAXANSWERS", &Settings::afx_max_answers),
      Number("AFXMAXDESCLINES", &Settings::afx_max_desc_lines),
      Number("MAXANNPERMSG", &Settings::max_ann_per_msg),
      {.name = "AREASWRITTENTO", .kind = Keyword::kAreasWrittenTo},
      Number("LOCKTIMEOUT", &Settings::lock_timeout),
      Flag("UPPERCASEFNAMES", &Settings::uppercase_fnames),
      Directory("SOUPIMPORTPATH", &Settings::soup_import_path),
      Directory("SOUPEXPORTPATH", &Settings::soup_export_path),
      Text("SOUPNEWSRCFILE", &Settings::soup_newsrc_file),
      Text("SOUPEMAIL", &Settings::soup_email, kSoupTextMax),
      Text("SOUPORGANIZATION", &Settings::soup_organization, kSoupTextMax),
      Text("INTERNETADDRESS", &Settings::internet_address),
      Text("SOUPMSGIDDOMAIN", &Settings::soup_msgid_domain),
      Text("RUNATEND", &Settings::run_at_end),
      Text("RUNATSTARTUP", &Settings::run_at_startup),
      Template("AFXMORETOCOME", &Settings::afx_more_to_come),
      Flag("ADDDEBUGKLUDGES", &Settings::add_debug_kludges),
  };
  return table;
}

// Linear search with exact comparison, so the caller must pass the keyword already in upper case.
// Returns nullptr when no entry matches.
const KeywordEntry* FindKeyword(std::string_view keyword) {
  for (const KeywordEntry& entry : KeywordTable()) {
    if (entry.name == keyword) return &entry;
  }
  return nullptr;
}

// A directory name ends in '/' once set, and a relative one lies in
// ProgramDir. An empty argument leaves the setting empty (the stage stays
// off) instead of naming the root directory or ProgramDir.
std::string AsDirectory(const std::string& argument) {
  if (argument.empty()) return argument;
  std::string directory = InProgramDir(argument);
  // For example "soup" becomes InProgramDir("soup") followed by '/'; a name that already ends in
  // '/' is kept as is.
  if (directory.back() != '/') directory += '/';
  return directory;
}

class ConfigReader {
 public:
  // Only a reference is kept, so the hooks must outlive the reader; ReadConfig holds them for the
  // whole read.
  explicit ConfigReader(const ConfigHooks& hooks) : hooks_(hooks) {}

  void Read(const std::string& name);

 private:
  // What the reader knows about the line being handled.
  struct Line {
    // The references point into ReadLines' locals, so a Line is valid only while Handle runs.
    ConfigFile& file;
    const std::string& prefix;  // message 12 with the file name
    // Bound to ReadLines' counter and passed on to the block and template hooks along with the
    // same file.
    int& number;
    std::string keyword;   // upper case
    std::string argument;  // trimmed, at most 240 characters
  };

  // Reads every line, naming each in `heading`.
  void ReadLines(ConfigFile& file, ScopedReportHeading& heading);
  void Handle(Line& line);
  void HandleTemplate(const KeywordEntry& entry, Line& line);
  void RefuseRereading(const ConfigFile& file);

  // The hook of a keyword owned elsewhere; a missing one is a fatal report.
  template <typename Hook>
  const Hook& Require(const Hook& hook, const std::string& keyword) {
    if (!hook) FatalError(g.config_location, MessageText(kMsgKeywordNotSupported, keyword));
    return hook;
  }

  const ConfigHooks& hooks_;
  // Device and inode of every file being read, the top one first.
  std::vector<std::pair<uint64_t, uint64_t>> reading_;
};

// The heading is created before anything can fail, so its destructor puts back the including
// line's heading once this file is done.
void ConfigReader::Read(const std::string& name) {
  std::string file_name = InProgramDir(name);
  ScopedReportHeading heading;
  // The top file sees size 0; the 16th nested level sees 15 and goes on; a 17th sees 16 and is
  // fatal.
  if (static_cast<int>(reading_.size()) >= kMaxConfigDepth) {
    FatalError(g.config_location, MessageText(kMsgIncludeTooDeep, IntToStr(kMaxConfigDepth)));
  }
  ConfigFile file;
  // This failure is reported under the configuration-file message rather than config_location,
  // because no line of this file has been named yet.
  if (int error = file.Open(file_name); error != 0) {
    FatalError(MessageText(kMsgConfigurationFile),
               MessageText(kMsgCannotOpenFile, Params({FormatFileError(error), file_name})));
  }
  RefuseRereading(file);
  ShowProgress(MessageText(kMsgReadingFile, file_name));
  ReadLines(file, heading);
  // Undoes the push in RefuseRereading, so a sibling INCLUDE of the same file later on is allowed.
  reading_.pop_back();
  ClearProgress();
}

void ConfigReader::RefuseRereading(const ConfigFile& file) {
  std::pair<uint64_t, uint64_t> identity;
  if (file.Identity(&identity.first, &identity.second) != 0) {
    // The entry is still pushed so that pop_back in Read stays paired with it.
    identity = {0, 0};  // unknown: only the depth limit guards this file
  } else {
    for (const auto& open : reading_) {
      if (open == identity) {
        FatalError(g.config_location, MessageText(kMsgIncludeReadsAgain, file.name()));
      }
    }
  }
  reading_.push_back(identity);
}

void ConfigReader::ReadLines(ConfigFile& file, ScopedReportHeading& heading) {
  // The location prefix, message 12 with the file name; taken again when a
  // language keyword has changed the language, so that reports do not mix two.
  int prefix_language = g.settings.language;
  // Built from the language in effect now; the loop rebuilds it if a language keyword changes
  // g.settings.language.
  std::string prefix = MessageText(kMsgFileLinePrefix, file.name());
  int line_number = 0;
  std::string text;
  while (file.ReadLine(&text)) {
    // Checked before each line, so a language keyword takes effect in the heading from the next
    // line on.
    if (g.settings.language != prefix_language) {
      prefix_language = g.settings.language;
      prefix = MessageText(kMsgFileLinePrefix, file.name());
    }
    ++line_number;
    // Comment lines are counted and named too, so the number matches the line in the file.
    heading.Set(prefix + IntToStr(line_number));
    if (!IsKeywordLine(text)) continue;
    // Only keyword lines reach RejectBadLine.
    RejectBadLine(file, text);
    Line line{file, prefix, line_number, {}, {}};
    std::string token;
    // Splits at the first separator: "LOCKTIMEOUT 30" gives token "LOCKTIMEOUT" and argument "30".
    NextToken(text, ' ', &token, &line.argument);
    line.keyword = UpperCase(token);
    Handle(line);
  }
  // ReadLine returns false both at end of file and on error; error() tells the two apart. The
  // heading names the line after the last one read.
  if (file.error() != 0) {
    heading.Set(prefix + IntToStr(line_number + 1));
    EndRunUnexpected(
        MessageText(kMsgCannotReadFile, Params({FormatFileError(file.error()), file.name()})));
  }
}

void ConfigReader::Handle(Line& line) {
  const KeywordEntry* entry = FindKeyword(line.keyword);
  if (entry == nullptr) {
    FatalError(g.config_location, MessageText(kMsgUnknownKeyword, line.keyword));
  }
  Settings& settings = g.settings;
  const std::string& argument = line.argument;
  switch (entry->kind) {
    case Keyword::kArea:
      // Unlike the other hooks, this one also receives the keyword, so it can tell AREA from
      // AREADEF.
      Require(hooks_.area, line.keyword)(line.keyword + ' ' + argument);
      break;
    case Keyword::kFileArea:
      Require(hooks_.file_area, line.keyword)(argument);
      break;
    case Keyword::kLoraPath:
      Require(hooks_.lora_path, line.keyword)(argument);
      break;
    case Keyword::kAreasBbs:
      Require(hooks_.areas_bbs, line.keyword)(argument);
      break;
    case Keyword::kSquishCfg:
      Require(hooks_.squish_cfg, line.keyword)(argument);
      break;
    case Keyword::kMainAddress:
      Require(hooks_.main_address, line.keyword)(argument);
      break;
    case Keyword::kAfxScan:
      Require(hooks_.afx_scan, line.keyword)(argument);
      break;
    case Keyword::kAfxUnscan:
      Require(hooks_.afx_unscan, line.keyword)(argument);
      break;
    case Keyword::kMessageFilter:
    case Keyword::kFileFilter: {
      // Both filter kinds share one hook signature. The block name is the first quoted token of
      // the argument, and the hook gets the file and line counter to read the block's own lines.
      const BlockHook& parse = Require(
          entry->kind == Keyword::kMessageFilter ? hooks_.message_filter : hooks_.file_filter,
          line.keyword);
      std::string rest = argument;
      std::string block_name = NextQuotedToken(&rest, ' ');
      parse(line.file, line.number, line.file.name(), block_name);
      break;
    }
    case Keyword::kNumber:
      // StrToInt writes straight into the setting that the member pointer names.
      if (!StrToInt(argument, &(settings.*entry->number))) {
        FatalError(g.config_location, MessageText(kMsgNotANumber, argument));
      }
      break;
    case Keyword::kFlag:
      // A flag keyword can only set its flag. Its argument is ignored, and nothing clears the flag
      // again.
      settings.*entry->flag = true;
      break;
    case Keyword::kLanguage:
      settings.language = entry->language;
      break;
    case Keyword::kInclude:
      // A relative name is resolved in ProgramDir by Read, so an INCLUDE does not depend on the
      // including file's directory.
      Read(argument);
      break;
    case Keyword::kTemplate:
      HandleTemplate(*entry, line);
      break;
    case Keyword::kAreasWrittenTo: {
      std::string rest = argument;
      // Only the first quoted token is kept; the rest of the argument is dropped.
      settings.areas_written_to = NextQuotedToken(&rest, ' ');
      break;
    }
    case Keyword::kDirectory:
      settings.*entry->text = AsDirectory(argument);
      break;
    case Keyword::kText:
      // Limited by ShortString to text_max, which is 80 for the SOUP texts.
      settings.*entry->text = ShortString(argument, entry->text_max);
      break;
  }
}

void ConfigReader::HandleTemplate(const KeywordEntry& entry, Line& line) {
  // An empty optional means the template has not been given yet; a second one is fatal.
  std::optional<TemplateLines>& slot = g.settings.*entry.block;
  if (slot.has_value()) {
    // AFXMORETOCOME gets its own message instead of the general given-only-once report.
    if (line.keyword == "AFXMORETOCOME") {
      FatalError(g.config_location, MessageText(kMsgAfxMoreToComeTwice));
    }
    FatalError(g.config_location, MessageText(kMsgGivenOnlyOnce, line.keyword));
  }
  // The hook reads the template's lines from the same file and gets the prefix for its own
  // reports.
  slot = Require(hooks_.read_template, line.keyword)(line.file, line.prefix, line.number);
}

}  // namespace

void ReadConfig(const std::string& name, const ConfigHooks& hooks) {
  // A new reader per call, so reading_ starts empty and depth counts from the top file.
  ConfigReader reader(hooks);
  reader.Read(name);
}

// Includes alias names such as AREADEF, since every table entry is listed.
std::vector<std::string_view> ConfigKeywords() {
  std::vector<std::string_view> names;
  for (const KeywordEntry& entry : KeywordTable()) names.push_back(entry.name);
  return names;
}

}  // namespace morvex
