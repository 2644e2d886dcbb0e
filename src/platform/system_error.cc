#include "platform/system_error.h"

#include <string.h>

namespace morvex::platform {

std::string FormatSystemError(int error) {
  char buffer[256];
  // The program never sets a locale of its own, so the description is the
  // C locale's English text.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return std::to_string(error) + " (" + text + ")";
}

}  // namespace morvex::platform
