// Whole-path operations: tests, directories, removing and renaming.
//
// Every name is found without regard to case when its exact spelling does
// not exist (see path_case.h). Results are 0 or an errno value. Removals,
// renames, directory creation and permission changes are announced to the
// file change hook first (file_change_hook.h), which may fail them.
#ifndef MORVEX_PLATFORM_FILE_SYSTEM_H_
#define MORVEX_PLATFORM_FILE_SYSTEM_H_

#include <string>

namespace morvex::platform {

// An entry of that name exists (a symbolic link counts when its target does).
bool PathExists(const std::string& path);
// The name is an existing directory.
bool IsDirectory(const std::string& path);
// The name is an existing regular file.
bool IsRegularFile(const std::string& path);
// The entry itself (not what it points to) is a symbolic link.
bool IsSymbolicLink(const std::string& path);

// Creates a directory (mode 0777 less the umask). kErrorExists when an entry
// of that name exists in any case spelling.
int MakeDirectory(const std::string& path);
// Removes a file (not a directory).
int RemoveFile(const std::string& path);
// Removes an empty directory.
int RemoveDirectory(const std::string& path);
// Renames `from` to `to` in one step, replacing an existing file `to` (in
// whatever case it is spelt on disk). Both must be on the same file system.
int RenameFile(const std::string& from, const std::string& to);

// The permission bits (rwx for user, group, others, and setuid/setgid/sticky)
// of an existing file.
int FilePermissions(const std::string& path, unsigned* permissions);
// Sets the permission bits of an existing file.
int SetFilePermissions(const std::string& path, unsigned permissions);
// The permission bits an ordinary create gives a new file: 0666 less the umask.
unsigned NewFilePermissions();

// The current working directory, with a trailing '/'.
int CurrentDirectory(std::string* directory);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_FILE_SYSTEM_H_
