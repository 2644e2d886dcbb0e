// morvex_msgc: the language message compiler.
//
//   morvex_msgc SOURCE OUTPUT          compile one UTF-8 source into a message file
//   morvex_msgc --check SOURCE...      check that the sources of the languages agree
//   morvex_msgc --header SOURCE HEADER write the C++ header naming the message numbers
//
// Source syntax (UTF-8, one entry a line):
//
//   # comment                 lines that are empty or whose first non-blank
//                             character is "#" are ignored
//   NUMBER TYPE TEXT          one message: NUMBER in decimal (1 to 65535), one or
//                             more blanks, TYPE, one blank, TEXT to the end of the line
//   NUMBER NAME TYPE TEXT     the same, named: NAME is a capital letter followed by
//                             one or more letters and digits (UnknownKeyword), then
//                             one or more blanks
//   +TEXT                     continues the text of the entry just above (the one
//                             blank after "+" is dropped); no comment in between
//   FIRST-LAST ?              a range of numbers without text
//
// TYPE is one letter: E error, W warning, I information, H help, P prompt, or ?
// for a number that has no text (its TEXT must be empty). Numbers run in
// ascending order from the first to the last, each exactly once; a number in
// between must be given, as "?" when it is unused. Blanks at the end of a source
// line are dropped, so a blank at the end (or start) of a text is written \s.
// Escapes: \n a line break (LF), \s a blank, \\ a backslash; any other backslash
// is an error, and so is a raw control character such as a tab. %1 to %9 mark
// the parameters the program fills in.
//
// The text is converted to code page 850 and must then fit 255 characters; a
// character that code page 850 cannot show is an error. Every error names the
// source file and line; the output file is only written when the whole source
// is correct.
//
// Names are unique within a source and only a message with a text takes one.
// The reference source (English) names every message that has a text; the
// code uses the names, which --header writes as constants
// (kMsgUnknownKeyword = 28) together with the English text, so that a reader
// of the code sees what each number says.
//
// --check compares the sources: every number must be defined in all of them or
// in none, with the same type letter and the same set of parameters %1..%9.
// The first source is the reference; the others carry no names.
//
// --header writes the header only when its content changes, so that a change
// of the source that leaves the names alone does not rebuild their users.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/message_file_format.h"
#include "platform/code_page.h"

namespace morvex::msgc {
namespace {

namespace fmt = message_file;

constexpr int kMaxNumber = 0xFFFF;
constexpr std::string_view kTypeLetters = "EWIHP?";

struct Entry {
  int number = 0;
  char type = fmt::kUndefinedType;
  std::string name;     // empty when the entry is not named
  std::string text;     // code page 850
  std::string written;  // the text as the source writes it, escapes kept
  std::string section;  // the comment lines just above the entry, "\n" after each
  int line = 0;         // source line of the entry
};

struct Source {
  std::string path;
  std::map<int, Entry> entries;      // every number from the first to the last
  std::map<std::string, int> names;  // name -> number
};

// Collects "file:line: text" errors; a source with any error is not compiled.
class Errors {
 public:
  void Add(const std::string& path, int line, const std::string& text) {
    std::ostringstream out;
    out << path;
    if (line > 0) out << ':' << line;
    out << ": error: " << text;
    list_.push_back(out.str());
  }
  bool empty() const { return list_.empty(); }
  void Print() const {
    for (const std::string& e : list_) std::fprintf(stderr, "%s\n", e.c_str());
  }

 private:
  std::vector<std::string> list_;
};

bool ReadWholeFile(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *data = buffer.str();
  return !in.bad();
}

std::vector<std::string> SplitLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    lines.emplace_back(data.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void DropTrailingBlanks(std::string* line) {
  while (!line->empty() && (line->back() == ' ' || line->back() == '\t' || line->back() == '\r')) {
    line->pop_back();
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetterOrDigit(char c) { return IsCapital(c) || (c >= 'a' && c <= 'z') || IsDigit(c); }

// A message name: a capital letter followed by at least one letter or digit.
// (One letter alone is a type.)
bool IsName(std::string_view word) {
  if (word.size() < 2 || !IsCapital(word[0])) return false;
  for (char c : word) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

// Reads a decimal number at *pos; false when there is none or it exceeds kMaxNumber.
bool ReadNumber(std::string_view line, size_t* pos, int* value) {
  size_t start = *pos;
  long n = 0;
  while (*pos < line.size() && IsDigit(line[*pos])) {
    n = n * 10 + (line[*pos] - '0');
    if (n > kMaxNumber) return false;
    ++*pos;
  }
  *value = static_cast<int>(n);
  return *pos > start;
}

// Resolves the escapes of one piece of text (still UTF-8). False with *problem set
// on a bad escape or a raw control character.
bool Unescape(std::string_view raw, std::string* out, std::string* problem) {
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 || c == 0x7F) {
      *problem =
          "control character " + std::to_string(c) + " in the text (write \\n for a line break)";
      return false;
    }
    if (c != '\\') {
      out->push_back(static_cast<char>(c));
      continue;
    }
    if (i + 1 >= raw.size()) {
      *problem = "backslash at the end of the text (write \\\\ for a backslash)";
      return false;
    }
    char e = raw[++i];
    switch (e) {
      case 'n':
        out->push_back('\n');
        break;
      case 's':
        out->push_back(' ');
        break;
      case '\\':
        out->push_back('\\');
        break;
      default:
        *problem = std::string("unknown escape \\") + e + " (known: \\n, \\s, \\\\)";
        return false;
    }
  }
  return true;
}

// The parameters %1..%9 that a text uses, as a sorted set of digits.
std::set<int> PlaceholdersOf(std::string_view text) {
  std::set<int> used;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') used.insert(text[i + 1] - '0');
  }
  return used;
}

std::string DescribePlaceholders(const std::set<int>& used) {
  if (used.empty()) return "none";
  std::string out;
  for (int d : used) {
    if (!out.empty()) out += ' ';
    out += '%';
    out += static_cast<char>('0' + d);
  }
  return out;
}

class SourceParser {
 public:
  SourceParser(Source* source, Errors* errors) : source_(source), errors_(errors) {}

  void Parse(std::string_view data) {
    if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);  // UTF-8 byte-order mark
    std::vector<std::string> lines = SplitLines(data);
    for (size_t i = 0; i < lines.size(); ++i) {
      line_no_ = static_cast<int>(i) + 1;
      DropTrailingBlanks(&lines[i]);
      ParseLine(lines[i]);
    }
    FinishPending();
    if (source_->entries.empty()) Error(0, "no message in the source");
  }

 private:
  void Error(int line, const std::string& text) { errors_->Add(source_->path, line, text); }

  void ParseLine(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      FinishPending();
      section_.clear();
      return;
    }
    if (line[first] == '#') {
      FinishPending();
      KeepComment(line.substr(first + 1));
      return;
    }
    if (line[0] == '+') {
      ParseContinuation(line.substr(1));
      return;
    }
    FinishPending();
    ParseEntry(line);
  }

  void ParseContinuation(std::string_view rest) {
    if (!pending_) {
      Error(line_no_, "a \"+\" line must directly follow a message line");
      return;
    }
    if (pending_->type == fmt::kUndefinedType) {
      Error(line_no_,
            "message " + std::to_string(pending_->number) + " is marked \"?\" and takes no text");
      return;
    }
    if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    AppendText(rest);
  }

  // A comment line, kept for the section comment of the next entry; "#"
  // alone keeps nothing.
  void KeepComment(std::string_view text) {
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    if (text.empty()) return;
    section_ += text;
    section_ += '\n';
  }

  void ParseEntry(std::string_view line) {
    size_t pos = 0;
    int number = 0;
    int last = 0;
    if (!ReadNumber(line, &pos, &number) || number < 1) {
      Error(line_no_, "malformed line: expected NUMBER TYPE TEXT with a number from 1 to 65535");
      return;
    }
    bool range = pos < line.size() && line[pos] == '-';
    last = number;
    if (range) {
      ++pos;
      if (!ReadNumber(line, &pos, &last) || last < number) {
        Error(line_no_, "malformed range: expected FIRST-LAST ? with FIRST <= LAST");
        return;
      }
    }
    size_t type_pos = line.find_first_not_of(' ', pos);
    if (type_pos == pos || type_pos == std::string_view::npos) {
      Error(line_no_, "malformed line: a blank and a type letter must follow the number");
      return;
    }
    std::string name;
    if (!ReadName(line, &type_pos, &name)) return;
    char type = line[type_pos];
    if (kTypeLetters.find(type) == std::string_view::npos) {
      Error(line_no_, std::string("unknown type letter '") + type + "' (known: E W I H P ?)");
      return;
    }
    std::string_view rest = line.substr(type_pos + 1);
    if (!rest.empty() && rest[0] != ' ') {
      Error(line_no_, "malformed line: the type is one letter followed by a blank");
      return;
    }
    if (!rest.empty()) rest.remove_prefix(1);
    if (range && type != fmt::kUndefinedType) {
      Error(line_no_, "a range of numbers can only be marked \"?\"");
      return;
    }
    if (range && !name.empty()) {
      Error(line_no_, "a range of numbers takes no name");
      return;
    }
    if (type == fmt::kUndefinedType && !rest.empty()) {
      Error(line_no_, "message " + std::to_string(number) + " is marked \"?\" and takes no text");
      return;
    }
    if (type == fmt::kUndefinedType && !name.empty()) {
      Error(line_no_, "message " + std::to_string(number) + " is marked \"?\" and takes no name");
      return;
    }
    for (int n = number; n <= last; ++n) {
      if (!AddEntry(n, type)) return;
    }
    pending_ = &source_->entries[number];
    pending_->section = std::move(section_);
    section_.clear();
    if (!name.empty()) AddName(pending_, name);
    pending_text_.clear();
    pending_ok_ = true;
    AppendText(rest);
  }

  // At *pos stands either the type letter or a name and then the type letter;
  // a name is taken into *name and *pos moved on to the type. False (with an
  // error) for a word that is neither.
  bool ReadName(std::string_view line, size_t* pos, std::string* name) {
    size_t end = line.find(' ', *pos);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(*pos, end - *pos);
    if (word.size() < 2) return true;
    if (!IsName(word)) {
      Error(line_no_,
            "malformed line: expected NUMBER [NAME] TYPE TEXT, NAME a capital letter followed by "
            "letters and digits and TYPE one letter");
      return false;
    }
    size_t type_pos = line.find_first_not_of(' ', end);
    if (type_pos == std::string_view::npos) {
      Error(line_no_,
            "malformed line: a blank and a type letter must follow the name " + std::string(word));
      return false;
    }
    if (type_pos + 1 < line.size() && line[type_pos + 1] != ' ') {
      Error(line_no_, "malformed line: the type is one letter followed by a blank");
      return false;
    }
    *name = word;
    *pos = type_pos;
    return true;
  }

  void AddName(Entry* entry, const std::string& name) {
    auto [found, added] = source_->names.emplace(name, entry->number);
    if (!added) {
      Error(line_no_, "duplicate name " + name + " (first given to message " +
                          std::to_string(found->second) + " on line " +
                          std::to_string(source_->entries.at(found->second).line) + ")");
      return;
    }
    entry->name = name;
  }

  bool AddEntry(int number, char type) {
    auto found = source_->entries.find(number);
    if (found != source_->entries.end()) {
      Error(line_no_, "duplicate number " + std::to_string(number) + " (first given on line " +
                          std::to_string(found->second.line) + ")");
      return false;
    }
    if (!source_->entries.empty()) {
      int previous = source_->entries.rbegin()->first;
      if (number < previous) {
        Error(line_no_, "number " + std::to_string(number) + " out of order (after " +
                            std::to_string(previous) + ")");
        return false;
      }
      if (number > previous + 1) {
        Error(line_no_, "numbers " + std::to_string(previous + 1) + " to " +
                            std::to_string(number - 1) + " are missing (mark unused ones with ?)");
      }
    }
    Entry& entry = source_->entries[number];
    entry.number = number;
    entry.type = type;
    entry.line = line_no_;
    return true;
  }

  void AppendText(std::string_view raw) {
    pending_->written.append(raw);
    std::string problem;
    if (!Unescape(raw, &pending_text_, &problem)) {
      Error(line_no_, problem);
      pending_ok_ = false;
    }
  }

  // Converts the collected text of the entry above to code page 850 and checks it.
  void FinishPending() {
    if (!pending_) return;
    Entry* entry = pending_;
    pending_ = nullptr;
    if (!pending_ok_) return;
    int unmapped = 0;
    entry->text = platform::Utf8ToCp850(pending_text_, &unmapped);
    std::string where = "message " + std::to_string(entry->number);
    if (unmapped > 0) {
      Error(entry->line, where + " holds " + std::to_string(unmapped) +
                             " character(s) that code page 850 cannot show (or bad UTF-8)");
    } else if (entry->text.size() > fmt::kMaxTextLength) {
      Error(entry->line, where + " is " + std::to_string(entry->text.size()) +
                             " characters long; the limit is " +
                             std::to_string(fmt::kMaxTextLength));
    }
  }

  Source* source_;
  Errors* errors_;
  int line_no_ = 0;
  Entry* pending_ = nullptr;  // entry whose text may still continue
  std::string pending_text_;  // its text so far, UTF-8 with escapes resolved
  bool pending_ok_ = true;
  std::string section_;  // comment lines since the last blank line
};

bool LoadSource(const std::string& path, Source* source, Errors* errors) {
  source->path = path;
  std::string data;
  if (!ReadWholeFile(path, &data)) {
    errors->Add(path, 0, "cannot read the file");
    return false;
  }
  SourceParser(source, errors).Parse(data);
  return errors->empty();
}

void PutWord(std::string* out, size_t offset, unsigned value) {
  (*out)[offset] = static_cast<char>(value & 0xFF);
  (*out)[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Lays out the message file. False (with an error) when an entry would start
// beyond what a 16-bit offset can reach.
bool BuildMessageFile(const Source& source, std::string* out, Errors* errors) {
  int first = source.entries.begin()->first;
  int last = source.entries.rbegin()->first;
  size_t count = static_cast<size_t>(last - first + 1);
  std::string file(fmt::kIndexOffset + fmt::kIndexEntrySize * count, '\0');
  file[0] = '\xFF';
  file.replace(fmt::kSignatureOffset, fmt::kSignatureSize, fmt::kSignature, fmt::kSignatureSize);
  file.replace(fmt::kComponentOffset, fmt::kComponentSize, "MVX");
  PutWord(&file, fmt::kCountOffset, static_cast<unsigned>(count));
  PutWord(&file, fmt::kFirstOffset, static_cast<unsigned>(first));
  for (int n = first; n <= last; ++n) {
    const Entry& entry = source.entries.at(n);
    if (file.size() > fmt::kMaxEntryOffset) {
      errors->Add(source.path, entry.line,
                  "message " + std::to_string(n) + " would start at offset " +
                      std::to_string(file.size()) + ", beyond the 16-bit index");
      return false;
    }
    PutWord(&file, fmt::kIndexOffset + fmt::kIndexEntrySize * static_cast<size_t>(n - first),
            static_cast<unsigned>(file.size()));
    file += entry.type;
    file += entry.text;
    file.append(fmt::kEntryEnd, fmt::kEntryEndSize);
  }
  *out = std::move(file);
  return true;
}

// True when every message with a text has a name; else false with an error
// for each one without.
bool EveryTextNamed(const Source& source, Errors* errors) {
  bool named = true;
  for (const auto& [n, entry] : source.entries) {
    if (entry.type == fmt::kUndefinedType || !entry.name.empty()) continue;
    errors->Add(source.path, entry.line,
                "message " + std::to_string(n) +
                    " has no name: write NUMBER NAME TYPE TEXT, the name saying what the text "
                    "says");
    named = false;
  }
  return named;
}

// A section comment of the source ("\n" after each line) as C++ comment lines.
std::string CommentLines(std::string_view section) {
  std::string out;
  while (!section.empty()) {
    size_t end = section.find('\n');
    out += "// ";
    out += section.substr(0, end);
    out += '\n';
    section.remove_prefix(end + 1);
  }
  return out;
}

// The declaration of a named message: "inline constexpr int kMsgNAME = NUMBER;".
std::string Declaration(const Entry& entry) {
  return "inline constexpr int kMsg" + entry.name + " = " + std::to_string(entry.number) + ";";
}

// The header naming the message numbers: a constant per named message, in
// number order, with the type letter and the text as the source writes it in
// a comment aligned after the longest declaration; each section of them under
// the comment the source puts above its first entry. False (with errors) when
// a message with a text has no name.
bool BuildHeader(const Source& source, std::string* out, Errors* errors) {
  if (!EveryTextNamed(source, errors)) return false;
  size_t width = 0;
  for (const auto& [n, entry] : source.entries) {
    if (!entry.name.empty()) width = std::max(width, Declaration(entry).size());
  }
  const std::string file = std::filesystem::path(source.path).filename().string();
  std::string h = "// The names of the language messages, written by morvex_msgc from " + file;
  h += ".\n// Do not edit: name a message in " + file + " (NUMBER NAME TYPE TEXT).\n";
  h += "//\n"
       "// MessageText(kMsgUnknownKeyword, keyword) looks up message 28 of the current\n"
       "// language; the comment shows its type letter and English text.\n"
       "#ifndef MORVEX_CONFIG_MESSAGE_IDS_H_\n"
       "#define MORVEX_CONFIG_MESSAGE_IDS_H_\n"
       "\n"
       "namespace morvex {\n";
  std::string section;
  for (const auto& [n, entry] : source.entries) {
    if (!entry.section.empty()) section = entry.section;
    if (entry.name.empty()) continue;
    if (!section.empty()) h += "\n" + CommentLines(section);
    section.clear();
    const std::string declaration = Declaration(entry);
    h += declaration + std::string(width - declaration.size(), ' ') + "  // " + entry.type;
    h += " \"" + entry.written + "\"\n";
  }
  h += "\n}  // namespace morvex\n\n#endif  // MORVEX_CONFIG_MESSAGE_IDS_H_\n";
  *out = std::move(h);
  return true;
}

// Writes beside the target and renames, so that a failed run never leaves a
// half-written message file that the build would take as up to date.
bool WriteOutput(const std::string& path, const std::string& data) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

int Compile(const std::string& source_path, const std::string& output_path) {
  Errors errors;
  Source source;
  std::string file;
  if (!LoadSource(source_path, &source, &errors) || !BuildMessageFile(source, &file, &errors)) {
    errors.Print();
    return 1;
  }
  if (!WriteOutput(output_path, file)) {
    std::fprintf(stderr, "%s: error: cannot write the message file\n", output_path.c_str());
    return 1;
  }
  return 0;
}

// Writes the header from the source, creating its directory when missing; a
// header that already holds the same text is left untouched, time and all.
int WriteHeader(const std::string& source_path, const std::string& header_path) {
  Errors errors;
  Source source;
  std::string header;
  if (!LoadSource(source_path, &source, &errors) || !BuildHeader(source, &header, &errors)) {
    errors.Print();
    return 1;
  }
  std::string current;
  if (ReadWholeFile(header_path, &current) && current == header) return 0;
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(header_path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec || !WriteOutput(header_path, header)) {
    std::fprintf(stderr, "%s: error: cannot write the header\n", header_path.c_str());
    return 1;
  }
  return 0;
}

// Compares every source with the first one, number by number.
void CompareSources(const Source& base, const Source& other, Errors* errors) {
  std::set<int> numbers;
  for (const auto& [n, e] : base.entries) numbers.insert(n);
  for (const auto& [n, e] : other.entries) numbers.insert(n);
  static const Entry kAbsent;
  for (int n : numbers) {
    auto a = base.entries.find(n);
    auto b = other.entries.find(n);
    const Entry& ea = a == base.entries.end() ? kAbsent : a->second;
    const Entry& eb = b == other.entries.end() ? kAbsent : b->second;
    std::string what = "message " + std::to_string(n);
    if (!eb.name.empty()) {
      errors->Add(other.path, eb.line,
                  what + " is named " + eb.name + ": names are given in " + base.path + " only");
    }
    if (ea.type != eb.type) {
      errors->Add(other.path, eb.line,
                  what + " has type '" + eb.type + "' but '" + ea.type + "' in " + base.path +
                      (ea.line > 0 ? std::string(":").append(std::to_string(ea.line)) : std::string()));
      continue;
    }
    std::set<int> pa = PlaceholdersOf(ea.text);
    std::set<int> pb = PlaceholdersOf(eb.text);
    if (pa != pb) {
      errors->Add(other.path, eb.line,
                  what + " uses parameters " + DescribePlaceholders(pb) + " but " +
                      DescribePlaceholders(pa) + " in " + base.path + ":" +
                      std::to_string(ea.line));
    }
  }
}

int Check(const std::vector<std::string>& paths) {
  Errors errors;
  std::vector<Source> sources(paths.size());
  bool loaded = true;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!LoadSource(paths[i], &sources[i], &errors)) loaded = false;
  }
  if (loaded) {
    for (size_t i = 1; i < sources.size(); ++i) CompareSources(sources[0], sources[i], &errors);
  }
  if (!errors.empty()) {
    errors.Print();
    return 1;
  }
  return 0;
}

void PrintUsage() {
  std::fprintf(stderr,
               "usage: morvex_msgc SOURCE OUTPUT\n"
               "       morvex_msgc --check SOURCE SOURCE...\n"
               "       morvex_msgc --header SOURCE HEADER\n");
}

}  // namespace
}  // namespace morvex::msgc

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "--check") {
    return morvex::msgc::Check(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  if (args.size() == 3 && args[0] == "--header") {
    return morvex::msgc::WriteHeader(args[1], args[2]);
  }
  if (args.size() == 2 && args[0].rfind("--", 0) != 0) {
    return morvex::msgc::Compile(args[0], args[1]);
  }
  morvex::msgc::PrintUsage();
  return 2;
}
