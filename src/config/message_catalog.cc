#include "config/message_catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "config/globals.h"
#include "config/message_file_format.h"
#include "config/program_dir.h"
#include "config/settings.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "support/coding.h"
#include "support/search_path.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/tokens.h"

namespace morvex {
namespace {

namespace fmt = message_file;

// Codes of a failed lookup that the program defines itself.
constexpr int kErrorNotMessageFile = 319;  // no signature, or a damaged layout
constexpr int kErrorNumberOutOfRange = 87;

// The placeholder replacement works on a copy that may grow when parameters
// carry further placeholders (%2 inside parameter 1); beyond this size the copy
// is cut, so that parameters made of placeholders cannot make it explode. Only
// the first 255 characters are kept in the end, so real texts never come near.
constexpr std::size_t kWorkingTextMax = 32768;

constexpr const char* kFileNames[] = {"MorvexFr.Msg", "MorvexEn.Msg", "MorvexDe.Msg"};

// The open message file: one per process, kept open between lookups.
struct OpenMessageFile {
  std::string name;  // the language file name it was opened for
  std::unique_ptr<SharedFile> file;
};

OpenMessageFile& Current() {
  static OpenMessageFile current;
  return current;
}

// The data directory of an installation, relative to the directory of its
// programs (/usr/bin/ and /usr/share/morvex/).
constexpr const char kDataDirectoryFromPrograms[] = "../share/morvex/";

const char* FileNameForLanguage(int language) {
  if (language == kEnglish) return kFileNames[kEnglish];
  if (language == kGerman) return kFileNames[kGerman];
  return kFileNames[kFrench];
}

// The directories a language file may lie in, in this order: beside the
// program file, ProgramDir, and the data directory of the installation,
// found from the program's directory, and from the directory of the program
// file itself when the program was started through a symbolic link. Each
// directory once. Without arguments (no program), ProgramDir only.
std::vector<std::string> LanguageDirectories() {
  std::vector<std::string> directories;
  auto add = [&directories](const std::string& directory) {
    if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(directory);
    }
  };
  const std::string program = g.args.empty() ? std::string() : ProgramFileDirectory(g.args);
  if (!program.empty()) add(program);
  add(g.program_dir);
  if (!program.empty()) {
    add(program + kDataDirectoryFromPrograms);
    const std::string real = SplitPath(platform::ExecutablePath()).directory;
    if (!real.empty()) add(real + kDataDirectoryFromPrograms);
  }
  return directories;
}

// Opens `name` read-only in the places a language file may be (see
// LanguageDirectories), then in the current directory and along PATH.
// Returns 0, or the code of the failed open that tells most (a file found
// but not readable rather than "not found").
int OpenLanguageFile(const std::string& name, std::unique_ptr<SharedFile>* opened) {
  std::vector<std::string> candidates;
  for (const std::string& directory : LanguageDirectories()) candidates.push_back(directory + name);
  int error = platform::kErrorNotFound;
  bool first = true;
  auto try_open = [&](const std::string& path) {
    auto file = std::make_unique<SharedFile>(path, kSharedRead);
    if (file->is_open()) {
      *opened = std::move(file);
      return true;
    }
    if (first || !platform::IsNotFound(file->error())) error = file->error();
    first = false;
    return false;
  };
  for (const std::string& path : candidates) {
    if (try_open(path)) return 0;
  }
  std::string found = SearchPath("PATH", name);
  if (!found.empty() && try_open(found)) return 0;
  return error;
}

// Reads exactly n bytes at `offset`: 0, kErrorNotMessageFile when the file
// ends before (a truncated file), or the code of the failed read.
int ReadAt(SharedFile* file, int64_t offset, void* buffer, std::size_t n) {
  if (file->ReadExactAt(offset, buffer, n)) return 0;
  return file->error() == kFileErrorEndOfFile ? kErrorNotMessageFile : file->error();
}

// Reads the raw text of message `number` (type letter checked, parameters not
// yet filled in). Returns 0 or the code of the failed lookup.
int ReadMessage(SharedFile* file, int number, std::string* text) {
  const int64_t size = file->Size();
  if (size < 0) return file->error();
  unsigned char header[fmt::kReservedOffset];
  if (int error = ReadAt(file, 0, header, sizeof header); error != 0) return error;
  // The signature is compared with its NUL.
  if (std::memcmp(header + fmt::kSignatureOffset, fmt::kSignature, fmt::kSignatureSize) != 0) {
    return kErrorNotMessageFile;
  }
  const int64_t count = DecodeFixed16(header + fmt::kCountOffset);
  const int64_t first = DecodeFixed16(header + fmt::kFirstOffset);
  if (number < first || number >= first + count) return kErrorNumberOutOfRange;

  const int64_t index_end = fmt::kIndexOffset + fmt::kIndexEntrySize * count;
  const bool last = number == first + count - 1;
  unsigned char slot[2 * fmt::kIndexEntrySize];
  const int64_t slot_offset = fmt::kIndexOffset + fmt::kIndexEntrySize * (number - first);
  if (int error = ReadAt(file, slot_offset, slot, last ? fmt::kIndexEntrySize : sizeof slot);
      error != 0) {
    return error;
  }
  const int64_t entry = DecodeFixed16(slot);
  const int64_t next = last ? size : DecodeFixed16(slot + fmt::kIndexEntrySize);
  // A type letter and the closing CR LF at least, inside the file, after the index.
  if (entry < index_end || next > size || next - entry < 1 + int64_t{fmt::kEntryEndSize}) {
    return kErrorNotMessageFile;
  }
  const std::size_t text_length = static_cast<std::size_t>(next - entry) - 1 - fmt::kEntryEndSize;
  std::string bytes(1 + std::min(text_length, fmt::kMaxTextLength), '\0');
  if (int error = ReadAt(file, entry, bytes.data(), bytes.size()); error != 0) return error;
  if (bytes[0] == fmt::kUndefinedType && text_length == 0) {
    *text = "Undefined message : #" + std::to_string(number);
  } else {
    *text = bytes.substr(1);
  }
  return 0;
}

// Replaces every "%d" of `text` by `parameter`. The search goes on after the
// inserted text, so a parameter holding "%d" itself is inserted once, while
// higher placeholders inside it are filled in at their own turn.
std::string ReplacePlaceholder(const std::string& text, char digit, const std::string& parameter) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size() && out.size() < kWorkingTextMax) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == digit) {
      out += parameter;
      i += 2;
    } else {
      out += text[i++];
    }
  }
  if (out.size() > kWorkingTextMax) out.resize(kWorkingTextMax);
  return out;
}

std::string FillParameters(std::string text, std::string_view params) {
  std::string rest(params);
  for (int d = 1; d <= fmt::kMaxParameters; ++d) {
    std::string parameter = NextToken(&rest, '\f');
    text = ReplacePlaceholder(text, static_cast<char>('0' + d), parameter);
  }
  return ShortString(text, fmt::kMaxTextLength);
}

}  // namespace

std::string Params(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view p : parts) {
    if (!first) out.push_back('\f');
    out.append(p);
    first = false;
  }
  return out;
}

std::string MessageText(int number, std::string_view params) {
  // The lookup is invisible to the caller's file error: a report often builds
  // its heading and its detail in one expression.
  const int saved_file_error = FileError();
  OpenMessageFile& current = Current();
  const std::string name = FileNameForLanguage(g.settings.language);
  int error = 0;
  if (current.name != name || current.file == nullptr) {
    CloseMessageFile();
    error = OpenLanguageFile(name, &current.file);
    if (error == 0) current.name = name;
  }
  std::string text;
  if (error == 0) error = ReadMessage(current.file.get(), number, &text);
  SetFileError(saved_file_error);
  if (error != 0) {
    return "Error #" + std::to_string(error) + " retrieving message #" + std::to_string(number);
  }
  return FillParameters(std::move(text), params);
}

void CloseMessageFile() {
  Current().file.reset();
  Current().name.clear();
}

}  // namespace morvex
