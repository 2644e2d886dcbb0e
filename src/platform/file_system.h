// Whole-path operations: tests, directories, removing and renaming.
//
// Every name is found without regard to case when its exact spelling does
// not exist (see path_case.h). Results are 0 or an errno value. Removals,
// renames, directory creation and permission and ownership changes are
// announced to the file change hook first (file_change_hook.h), which may
// fail them.
#ifndef MORVEX_PLATFORM_FILE_SYSTEM_H_
#define MORVEX_PLATFORM_FILE_SYSTEM_H_

#include <cstdint>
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
// Renames `from` to `to` in one step, only when no entry of that name
// exists in any case spelling (kErrorExists then): unlike RenameFile it
// never replaces a file. Both must be on the same file system; a file
// system that cannot rename without replacing gives an error for which
// IsRenameNoReplaceUnsupported() holds.
int RenameFileNoReplace(const std::string& from, const std::string& to);

// The file a name leads to: when `path` is a symbolic link, the name it
// points to, followed through further links (a relative target is taken
// from the link's directory); otherwise `path` itself, in its spelling on
// disk when it exists. The last name need not exist: a link to a missing
// file gives the name that file would have. ELOOP after 40 links.
int FollowSymbolicLinks(const std::string& path, std::string* target);

// The owner and group of a file.
struct FileOwnership {
  uint32_t user = 0;
  uint32_t group = 0;
  bool operator==(const FileOwnership&) const = default;
};
// The owner and group of an existing file (links followed).
int GetFileOwnership(const std::string& path, FileOwnership* ownership);
// Gives an existing file that owner and group. Only a privileged process may
// give a file to another user; an owner may give it to one of his own
// groups. EPERM otherwise.
int SetFileOwnership(const std::string& path, const FileOwnership& ownership);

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
