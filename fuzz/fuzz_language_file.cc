// Feeds arbitrary bytes to the language message lookup as the compiled
// message file MorvexEn.Msg (layout in config/message_file_format.h): the
// file may be damaged, cut short, or written by another compiler. Looked up
// are the numbers around the file's range and every number in it (the first
// 300): the first few with parameters that hold placeholders themselves
// (which make the working text grow to its cap, a slow lookup), the rest
// with plain ones. Every text
// is at most 255 characters, and a number outside the range of a file with
// a good header gives error 87.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "areas_fuzz_harness.h"
#include "config/globals.h"
#include "config/message_catalog.h"
#include "config/message_file_format.h"
#include "config/settings.h"
#include "support/coding.h"

namespace {

using namespace morvex;
namespace fmt = message_file;

constexpr int kLookupsMax = 300;
constexpr int kPlaceholderLookupsMax = 16;

std::string LookUp(int number, std::string_view params) {
  std::string text = MessageText(number, params);
  if (text.size() > fmt::kMaxTextLength) abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::WriteScratchFile("MorvexEn.Msg", reinterpret_cast<const char*>(data), size);
  g = Globals{};
  g.program_dir = fuzzing::ScratchDir();
  g.settings.language = kEnglish;
  CloseMessageFile();
  const std::string params = Params({"%2%2%2%2", "%3%3%3%3", "%1%9", "", "\x1b[0m", "%5"});
  const std::string plain = Params({"AREA", "/var/spool/fido/area.sqd", "12"});

  const bool header_good =
      size >= fmt::kReservedOffset &&
      std::memcmp(data + fmt::kSignatureOffset, fmt::kSignature, fmt::kSignatureSize) == 0;
  if (!header_good) {
    LookUp(1, params);
    return 0;
  }
  const int count = DecodeFixed16(data + fmt::kCountOffset);
  const int first = DecodeFixed16(data + fmt::kFirstOffset);
  for (int number : {first - 1, first + count, -1, 0x7FFFFFFF}) {
    if (number >= first && number < first + count) continue;
    const std::string expected = "Error #87 retrieving message #" + std::to_string(number);
    if (LookUp(number, params) != expected) abort();
  }
  for (int i = 0; i < count && i < kLookupsMax; ++i) {
    LookUp(first + i, i < kPlaceholderLookupsMax ? params : plain);
  }
  return 0;
}
