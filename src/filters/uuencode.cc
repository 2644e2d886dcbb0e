#include "filters/uuencode.h"

#include <cstddef>
#include <vector>

#include "config/globals.h"
#include "config/log.h"
#include "config/program_dir.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path_case.h"
#include "platform/system_error.h"
#include "support/run_program.h"
#include "support/shared_file.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace morvex {

namespace {

constexpr size_t kBytesPerLine = 45;
// 256 lines of 45 bytes.
constexpr size_t kBlockSize = 11520;
// The output of one block: 256 lines of at most 61 characters and a line end.
constexpr size_t kBlockOutputReserve = (kBlockSize / kBytesPerLine) * (1 + 60 + 2);

// A six-bit value as a character of the encoded text; 0 becomes the grave
// accent instead of a blank.
char EncodeSixBits(unsigned value) {
  value &= 0x3F;
  return value == 0 ? '`' : static_cast<char>(' ' + value);
}

void AppendEncodedLine(const unsigned char* data, size_t count, const std::string& line_end,
                       std::string* out) {
  out->push_back(EncodeSixBits(static_cast<unsigned>(count)));
  for (size_t i = 0; i < count; i += 3) {
    unsigned b0 = data[i];
    unsigned b1 = i + 1 < count ? data[i + 1] : 0;
    unsigned b2 = i + 2 < count ? data[i + 2] : 0;
    out->push_back(EncodeSixBits(b0 >> 2));
    out->push_back(EncodeSixBits((b0 << 4) | (b1 >> 4)));
    out->push_back(EncodeSixBits((b1 << 2) | (b2 >> 6)));
    out->push_back(EncodeSixBits(b2));
  }
  *out += line_end;
}

// The name as the begin line shows it: control characters made harmless,
// quoted when it holds a blank.
std::string BeginLine(const std::string& name, const std::string& line_end) {
  std::string shown = name;
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte == 0x7F) c = '_';
  }
  if (shown.find(' ') != std::string::npos) shown = "\"" + shown + "\"";
  return "begin 644 " + shown + line_end;
}

// The output file, its name, how it is written and the count of data lines
// written to it.
struct Output {
  platform::File file;
  std::string name;
  const UuencodeOptions& options;
  long lines = 0;

  bool Write(const std::string& text) {
    return file.Write(text.data(), text.size()) == platform::kOk;
  }
};

// How encoding one input file ended.
enum class EncodeResult { kOk, kReadFailed, kWriteFailed };

// Encodes the open `input` under `name` into the output.
EncodeResult EncodeInput(SharedFile* input, const std::string& name, Output* output) {
  const std::string& line_end = output->options.line_end;
  if (!output->Write(BeginLine(name, line_end))) return EncodeResult::kWriteFailed;
  std::vector<unsigned char> block(kBlockSize);
  std::string text;
  text.reserve(kBlockOutputReserve);
  for (;;) {
    size_t count = 0;
    if (!input->Read(block.data(), block.size(), &count)) {
      if (input->error() == kFileErrorEndOfFile) break;
      return EncodeResult::kReadFailed;
    }
    text.clear();
    for (size_t start = 0; start < count; start += kBytesPerLine) {
      size_t line = count - start < kBytesPerLine ? count - start : kBytesPerLine;
      AppendEncodedLine(block.data() + start, line, line_end, &text);
      ++output->lines;
    }
    if (!output->Write(text)) return EncodeResult::kWriteFailed;
    if (output->options.show_progress) ShowProgress(std::to_string(output->lines));
  }
  if (!output->Write("`" + line_end + "end" + line_end)) return EncodeResult::kWriteFailed;
  return EncodeResult::kOk;
}

// The spelling on disk of `path` when it names a regular file.
bool FindProgramFile(const std::string& path, std::string* found) {
  return platform::IsRegularFile(path) && platform::ResolveExistingPath(path, found);
}

// The attribute tool: beside the program file (where it is installed), in
// ProgramDir, else in the directories of PATH. The current directory is not
// searched.
std::string FindEaTool() {
  std::string found;
  for (const std::string& directory : {ProgramFileDirectory(g.args), g.program_dir}) {
    if (!directory.empty() && FindProgramFile(directory + kEaToolName, &found)) return found;
  }
  std::string list = platform::GetEnvironmentVariable("PATH").value_or("");
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string directory = list.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    if (directory.back() != '/') directory.push_back('/');
    if (FindProgramFile(directory + kEaToolName, &found)) return found;
  }
  return std::string();
}

// Runs the tool on `source` and `hold` with `switch_text`; true when it ran
// and ended with exit code 0.
bool RunEaTool(const std::string& tool, const std::string& source, const std::string& hold,
               const char* switch_text) {
  int exit_status = -1;
  return RunProgram(tool, {source, hold, switch_text}, nullptr, &exit_status) == 0 &&
         exit_status == 0;
}

// Splits the attributes of `source` off into a hold file, encodes that under
// "EAs.for." + `name` after an empty line, and joins them back.
UuencodeResult EncodeAttributes(const std::string& source, const std::string& name,
                                Output* output) {
  std::string hold = TempFileName();
  if (hold.empty()) return {kUueErrorHold, TempDir()};
  std::string tool = FindEaTool();
  if (tool.empty()) {
    platform::RemoveFile(hold);
    return {kUueErrorNoEaTool, std::string()};
  }
  // A failed split leaves the attributes on the source (eautil removes them
  // only once the hold file is safely written), so there is nothing to join.
  if (!RunEaTool(tool, source, hold, "/s")) {
    platform::RemoveFile(hold);
    return {kUueErrorSplit, source};
  }

  UuencodeResult result;
  if (!output->Write(output->options.line_end)) {
    result = {kUueErrorOutput, output->name};
  } else {
    SharedFile input(hold, kSharedRead);
    if (!input.is_open()) {
      result = {kUueErrorHold, hold};
    } else {
      EncodeResult encoded = EncodeInput(&input, kEaHoldEncodedPrefix + name, output);
      if (encoded == EncodeResult::kReadFailed) result = {kUueErrorHold, hold};
      if (encoded == EncodeResult::kWriteFailed) result = {kUueErrorOutput, output->name};
    }
  }

  // The attributes go back on the source whatever happened to the encoding.
  if (RunEaTool(tool, source, hold, "/j")) {
    platform::RemoveFile(hold);
  } else {
    ReportError(g.config_location,
                "Could not rejoin attributes! Those of " + source + " are kept in " + hold);
  }
  return result;
}

}  // namespace

std::string UueOutputName(const std::string& source, const std::string& target) {
  if (target.empty()) {
    PathParts parts = SplitPath(source);
    std::string name = parts.name;
    if (parts.extension.size() != 4) name += parts.extension;
    return name + ".uue";
  }
  std::string name = target;
  if (name.size() >= 4 && UpperCase(std::string_view(name).substr(name.size() - 4)) == ".UUE") {
    name.resize(name.size() - 4);
  }
  if (name.size() > 4 && name[name.size() - 4] == '.') return name;
  return name + ".uue";
}

UuencodeResult UuencodeFile(const std::string& source, const std::string& target,
                            const UuencodeOptions& options) {
  std::string output_name = UueOutputName(source, target);
  PathParts parts = SplitPath(source);
  std::string name = parts.name + parts.extension;

  Output output{.file = {}, .name = output_name, .options = options};
  {
    SharedFile input(source, kSharedRead);
    if (!input.is_open()) return {kUueErrorSource, source};
    if (output.file.CreateTruncate(output_name) != platform::kOk) {
      return {kUueErrorOutput, output_name};
    }
    EncodeResult encoded = EncodeInput(&input, name, &output);
    if (encoded == EncodeResult::kReadFailed) return {kUueErrorSource, source};
    if (encoded == EncodeResult::kWriteFailed) return {kUueErrorOutput, output_name};
  }

  UuencodeResult result;
  if (options.with_eas) result = EncodeAttributes(source, name, &output);
  if (output.file.Close() != platform::kOk && result.ok()) {
    result = {kUueErrorOutput, output_name};
  }
  if (!result.ok()) return result;
  if (options.show_progress) {
    ClearProgress();
    ConsoleLine("Done uuencoding " + source + " to " + output_name);
  }
  return result;
}

}  // namespace morvex
