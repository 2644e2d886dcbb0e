#include "driver/written_areas.h"

#include "config/config_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "support/shared_file.h"
#include "support/temp_file.h"
#include "support/text.h"

namespace morvex {
namespace {

// Writes the list into the open temporary file and closes it.
int WriteNames(platform::File* file, const SortedStringCollection& list) {
  std::string text;
  for (const std::string& name : list) {
    text += name;
    text += '\n';
  }
  int error = file->Write(text.data(), text.size());
  if (error == 0) error = file->Sync();
  int close_error = file->Close();
  return error != 0 ? error : close_error;
}

// The permissions the new file gets: those of the old one, else those of
// an ordinary new file (the temporary file itself is created 0600).
unsigned PermissionsFor(const std::string& file_name) {
  unsigned permissions = 0;
  if (platform::FilePermissions(file_name, &permissions) == 0) return permissions;
  return platform::NewFilePermissions();
}

}  // namespace

int LoadWrittenAreas(const std::string& file_name, SortedStringCollection* list) {
  ConfigFile file;
  if (int error = file.Open(file_name); error != 0) return error;
  std::string line;
  while (file.ReadLine(&line)) {
    if (!line.empty()) list->Insert(UpperCase(line));
  }
  return file.error();
}

int SaveWrittenAreas(const std::string& file_name, SortedStringCollection* list) {
  int error = LoadWrittenAreas(file_name, list);
  if (error != 0 && !platform::IsNotFound(error)) return error;

  std::string directory = SplitPath(file_name).directory;
  if (directory.empty()) directory = "./";
  std::string temp_name =
      CreateTempFile(directory, static_cast<uint32_t>(platform::ProcessId()) * 16u);
  if (temp_name.empty()) return FileError();

  platform::File file;
  error = file.CreateTruncate(temp_name);
  if (error == 0) error = WriteNames(&file, *list);
  if (error == 0) error = platform::SetFilePermissions(temp_name, PermissionsFor(file_name));
  if (error == 0) error = platform::RenameFile(temp_name, file_name);
  if (error != 0) platform::RemoveFile(temp_name);
  return error;
}

}  // namespace morvex
