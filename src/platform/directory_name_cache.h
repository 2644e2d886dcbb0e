// The names of a few big directories, kept so that looking a name up without
// regard to case does not read 100,000 entries each time.
//
// Used by path_case.cc. Creating a new message file in a *.MSG directory
// first finds that no entry of that name exists in any case; without the
// cache each such look-up reads the whole directory.
//
// The cache stays exact: a directory is watched with inotify before its
// entries are read, and every change since (by this or any other process on
// this machine) is applied before the cache answers. It is used only on
// local file systems, where inotify sees every change; directories on
// network file systems are read each time. Small directories are kept only
// when a caller asks, before creating many files in one.
#ifndef MORVEX_PLATFORM_DIRECTORY_NAME_CACHE_H_
#define MORVEX_PLATFORM_DIRECTORY_NAME_CACHE_H_

#include <string>
#include <string_view>

namespace morvex::platform {

// Directories with fewer entries are read each time.
inline constexpr size_t kNameCacheMinEntries = 1000;

enum class CacheAnswer { kUnknown, kFound, kMissing };

// Looks `name` up without regard to case in the cached names of `directory`.
// kFound with the first match in byte order in *found; kMissing when no
// entry matches; kUnknown when the directory is not cached (read it, then
// call CacheDirectoryNames).
CacheAnswer LookUpCachedName(const std::string& directory, std::string_view name,
                             std::string* found);

// Reads `directory` into the cache when it has at least `min_entries` entries
// and is on a local file system (0 keeps any directory: a caller about to
// create many files in it). True when it is cached, also when it already
// was; false when it was not cached.
bool CacheDirectoryNames(const std::string& directory,
                         size_t min_entries = kNameCacheMinEntries);

// Forgets every cached directory (for tests).
void ClearDirectoryNameCache();

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_DIRECTORY_NAME_CACHE_H_
