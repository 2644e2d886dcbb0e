/*
 * Reads another program's text file whole, cuts it at the first character 26, and splits the rest
 * into lines. The line end is LF when the text holds any LF, and CR otherwise.
 */
#include "areas/foreign_config.h"

#include <string_view>

#include "platform/file.h"

namespace morvex {

int ReadForeignTextLines(const std::string& name, std::vector<std::string>* lines) {
  lines->clear();
  std::string bytes;
  uint64_t size_on_disk = 0;
  if (int error = platform::ReadWholeFile(name, kForeignTextMax, &bytes, &size_on_disk);
      error != 0) {
    return error;
  }
  std::string_view text(bytes);
  if (std::size_t end = text.find('\x1a'); end != std::string_view::npos) {
    text = text.substr(0, end);
  }
  const char line_end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  while (!text.empty()) {
    std::size_t end = text.find(line_end);
    std::string_view line = text.substr(0, end);
    // When no line end remains, the last piece is taken and the loop ends. A final line end leaves
    // nothing behind, so it adds no empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line_end == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines->emplace_back(line);
  }
  return 0;
}

}  // namespace morvex
