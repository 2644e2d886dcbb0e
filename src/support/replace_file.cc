#include "support/replace_file.h"

#include <cstdint>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/shared_file.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace morvex {
namespace {

int WriteAndClose(const std::string& name, std::string_view bytes) {
  platform::File file;
  int error = file.CreateTruncate(name);
  if (error != 0) return error;
  error = file.Write(bytes.data(), bytes.size());
  if (error == 0) error = file.Sync();
  const int close_error = file.Close();
  return error != 0 ? error : close_error;
}

// The permissions the new file gets: those of the old one, else those of an
// ordinary new file (the temporary file itself is created 0600).
unsigned PermissionsFor(const std::string& file_name) {
  unsigned permissions = 0;
  if (platform::FilePermissions(file_name, &permissions) == 0) return permissions;
  return platform::NewFilePermissions();
}

}  // namespace

int ReplaceFile(const std::string& file_name, std::string_view bytes) {
  std::string directory = SplitPath(file_name).directory;
  if (directory.empty()) directory = "./";
  const std::string temp_name =
      CreateTempFile(directory, static_cast<uint32_t>(platform::ProcessId()) * 16u);
  if (temp_name.empty()) return FileError();
  int error = WriteAndClose(temp_name, bytes);
  if (error == 0) error = platform::SetFilePermissions(temp_name, PermissionsFor(file_name));
  if (error == 0) error = platform::RenameFile(temp_name, file_name);
  if (error != 0) platform::RemoveFile(temp_name);
  return error;
}

}  // namespace morvex
