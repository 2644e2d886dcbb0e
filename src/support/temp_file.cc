/*
 * Creates uniquely named temporary files. TempDir picks the directory from the environment,
 * StartingNumber derives a first name number from the time of day and the process number, and
 * CreateTempFile tries successive numbers with exclusive creation until one succeeds.
 */
#include "support/temp_file.h"

#include <cstdio>
#include <initializer_list>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "support/shared_file.h"

namespace morvex {

namespace {

constexpr uint32_t kNameNumbers = 0x10000000;  // seven hexadecimal digits
// How many names are tried before giving up (a full or unwritable directory).
constexpr int kMaxAttempts = 10000;

std::string NameFor(uint32_t number) {
  char name[16];
  // Taking the number modulo 16^7 keeps it to seven digits, so first + attempt wraps around
  // instead of growing longer.
  std::snprintf(name, sizeof name, "T%07x.Tmp", number % kNameNumbers);
  return name;
}

uint32_t StartingNumber() {
  platform::LocalDateTime now = platform::Now();
  uint32_t hundredths = static_cast<uint32_t>(
      ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths);
  // At 01:00:00.00 the time is 360000 hundredths; times 16 that is 5,760,000, plus the low four
  // bits of the process number.
  return hundredths * 16 + static_cast<uint32_t>(platform::ProcessId() & 0xF);
}

}  // namespace

std::string TempDir() {
  for (const char* variable : {"TMP", "TEMP", "TMPDIR"}) {
    std::string value = platform::GetEnvironmentVariable(variable).value_or("");
    if (value.empty()) continue;
    if (value.back() != '/') value.push_back('/');
    return value;
  }
  return "/tmp/";
}

std::string TempFileName() { return CreateTempFile(TempDir(), StartingNumber()); }

std::string CreateTempFile(const std::string& directory, uint32_t first) {
  int error = platform::kErrorExists;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string name = directory + NameFor(first + static_cast<uint32_t>(attempt));
    platform::File file;
    error = file.CreateExclusive(name);
    if (error == platform::kOk) {
      SetFileError(0);
      return name;
    }
    // Only a name that is already taken moves on to the next number. Any other error ends the
    // search at once.
    if (error != platform::kErrorExists) break;
  }
  SetFileError(error);
  return std::string();
}

}  // namespace morvex
