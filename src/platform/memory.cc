/*
 * Reads up to 8 KiB of /proc/meminfo and returns its MemAvailable figure in bytes, or -1 when
 * reading or parsing fails.
 */
#include "platform/memory.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace morvex::platform {

int64_t AvailableMemoryBytes() {
  File file;
  if (file.OpenForReading("/proc/meminfo") != 0) return -1;
  std::string text(8192, '\0');
  size_t got = 0;
  if (file.Read(text.data(), text.size(), &got) != 0) return -1;
  text.resize(got);
  constexpr std::string_view kKey = "MemAvailable:";
  size_t at = text.find(kKey);
  if (at == std::string::npos) return -1;
  const char* digits = text.c_str() + at + kKey.size();
  char* end = nullptr;
  // strtoll skips the blanks after the key and stops at the kB unit, so 2048 becomes 2097152
  // bytes.
  long long kilobytes = std::strtoll(digits, &end, 10);
  if (end == digits || kilobytes < 0) return -1;
  return static_cast<int64_t>(kilobytes) * 1024;
}

}  // namespace morvex::platform
