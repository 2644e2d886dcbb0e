// Feeds arbitrary bytes to ImportFile as a SOUP message file: the first byte
// chooses the encoding (u, m, b, B by its value modulo 4), the rest is the
// file. The messages go into a Squish area in a scratch directory and are
// read back. Checked, besides not crashing or hanging:
//  - as many messages are imported as a plain reading of the bytes finds
//    (separator lines for u and m, length records for b and B), and the
//    file counts as complete exactly when its last length ends at its end;
//  - a text file not beginning with its separator stops the run (a RunEnd,
//    caught here), any other file does not;
//  - no kludge or body line read back holds a NUL or a ^A (imported bytes 0
//    and 1 become blanks), and no message carries an attribute.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "areas/area.h"
#include "areas_fuzz_harness.h"
#include "config/globals.h"
#include "config/log.h"
#include "soup/soup_importer.h"
#include "support/exit_status.h"
#include "support/shared_file.h"

namespace {

namespace fs = std::filesystem;
using morvex::fuzzing::ScratchDir;

constexpr char kEncodings[] = {'u', 'm', 'b', 'B'};

// The lines of a text as SharedFile::ReadLine gives them: ended by CR LF,
// LF or CR, a line longer than 16384 bytes in pieces (only the first piece
// starts a line).
int CountSeparatorLines(std::string_view text, std::string_view separator, bool* first_is_one) {
  int count = 0;
  size_t position = 0;
  *first_is_one = false;
  bool first = true;
  while (position < text.size()) {
    size_t end = text.find_first_of("\r\n", position);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(position, std::min<size_t>(end - position, 16384));
    const bool is_separator = line.starts_with(separator);
    if (first) *first_is_one = is_separator;
    first = false;
    count += is_separator;
    position = end + 1;
    if (end < text.size() && text[end] == '\r' && position < text.size() &&
        text[position] == '\n') {
      ++position;
    }
  }
  return count;
}

// Complete length records of a binary file; *exact when the last ends at
// the end of the file.
int CountRecords(std::string_view bytes, bool* exact) {
  int count = 0;
  size_t position = 0;
  while (bytes.size() - position >= 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + position);
    const uint64_t length =
        (uint64_t{b[0]} << 24) | (uint64_t{b[1]} << 16) | (uint64_t{b[2]} << 8) | b[3];
    if (length > bytes.size() - position - 4) break;
    position += 4 + length;
    ++count;
  }
  *exact = position == bytes.size();
  return count;
}

void CopyLanguageFiles() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* name : {"MorvexEn.Msg", "MorvexFr.Msg", "MorvexDe.Msg"}) {
    std::error_code ignored;
    fs::copy_file(std::string(MORVEX_BUILD_DIR) + "/" + name, ScratchDir() + name,
                  fs::copy_options::overwrite_existing, ignored);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace morvex;
  if (size == 0) return 0;
  CopyLanguageFiles();
  static ConsoleCapture console;
  CaptureConsoleForTest(&console);
  console.out.clear();
  console.err.clear();
  g = Globals{};
  g.program_dir = ScratchDir();
  g.config_location = "fuzz";
  g.settings.main_address = {2, 320, 100, 0};

  const char encoding = kEncodings[data[0] % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string file_name = fuzzing::WriteScratchFile("packet.MSG", bytes.data(), bytes.size());
  const std::string base_path = ScratchDir() + "area";
  for (const char* extension : {".sqd", ".sqi", ".sql"}) fs::remove(base_path + extension);

  Area area;
  if (!area.ParseDefinition("AREADEF fuzz.area \"Fuzz\" * NEWS SQUISH " + base_path + " . ()") ||
      !area.OpenBase()) {
    abort();
  }
  FileImport result;
  bool stopped = false;
  {
    SharedFile file(file_name, kSharedRead);
    if (!file.is_open()) abort();
    try {
      result = ImportFile(area, file, encoding, "fuzz.area", nullptr);
    } catch (const RunEnd&) {
      stopped = true;
    }
  }

  if (encoding == 'u' || encoding == 'm') {
    bool first_is_separator = false;
    const int separators =
        CountSeparatorLines(bytes, encoding == 'u' ? "#! rnews " : "From ", &first_is_separator);
    if (stopped != (!bytes.empty() && !first_is_separator)) abort();
    if (!stopped && result.imported + result.failed != separators) abort();
  } else {
    bool exact = false;
    const int records = CountRecords(bytes, &exact);
    if (stopped || result.imported + result.failed != records || result.complete != exact) {
      abort();
    }
  }
  if (!stopped && result.failed != 0) abort();

  if (area.base->Count() != result.imported) abort();
  for (int32_t i = 1; i <= area.base->Count(); ++i) {
    std::unique_ptr<Message> msg = area.base->ReadMessage(i);
    if (msg == nullptr || (msg->attr & 0xFFFF) != 0) abort();
    for (const std::string& kludge : msg->kludges) {
      if (kludge.find('\0') != std::string::npos || kludge.find('\x01') != std::string::npos) {
        abort();
      }
    }
    for (const std::string& line : msg->lines) {
      if (line.find('\0') != std::string::npos || line.find('\x01') != std::string::npos) abort();
    }
  }
  area.CloseBase();
  return 0;
}
