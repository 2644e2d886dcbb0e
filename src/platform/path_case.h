// File names without regard to case.
//
// The data Morvex works on comes from tools that spell names in any case
// (FILES.BBS, files.bbs, AREA.SQD, area.sqd). Every open, test, create, rename
// and delete of the platform layer therefore tries the exact path first (one
// system call in the common case) and, only when that does not exist, looks
// for the name without regard to case (code page 850 folding) with these two
// functions. They are public for the few callers that need the spelling on
// disk itself.
#ifndef MORVEX_PLATFORM_PATH_CASE_H_
#define MORVEX_PLATFORM_PATH_CASE_H_

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace morvex::platform {

// Finds the existing entry that `path` names without regard to case. When the
// exact path does not exist, each missing component is matched against the
// entries of its directory; among several matches the first in byte order is
// taken. Returns true with the spelling on disk in *resolved; false when some
// component matches nothing (or a directory cannot be read), *resolved then
// unchanged. A match costs one scan of each directory whose component was
// missing, so a miss in a directory of 100,000 files reads all its entries.
bool ResolveExistingPath(const std::string& path, std::string* resolved);

// The spelling on disk of an existing `path`, or `path` itself when nothing
// matches (the call made with it then reports the missing file).
std::string ExistingSpelling(const std::string& path);

// Runs `call(spelling)` on `path` and, only when that names nothing, on the
// spelling found by ResolveExistingPath. `call` wraps one system call: true on
// success, false with errno set. Returns 0 or the errno value of the last try
// (kErrorNotFound when no spelling matches).
template <typename Call>
int CallWithExistingSpelling(const std::string& path, Call call) {
  if (call(path)) return kOk;
  if (errno != ENOENT) return errno;
  std::string resolved;
  if (!ResolveExistingPath(path, &resolved) || resolved == path) return kErrorNotFound;
  return call(resolved) ? kOk : errno;
}

// The name under which `path` is to be created. The directories are resolved
// as above; the last component becomes the existing entry that matches it
// without regard to case when there is one (*exists = true), otherwise it is
// kept exactly as given (*exists = false). So a create never makes a second
// file beside one that differs only in case. Returns false when a directory
// of the path does not exist.
bool ResolvePathForCreate(const std::string& path, std::string* resolved, bool* exists);

// Looks in `directory` ("" for the current one) for the entries whose name
// equals `name` without regard to case; the first in byte order goes to
// *found. Directories of 1000 entries and more are read once and then
// answered from a cache that follows every change (see
// directory_name_cache.h).
bool FindNameNoCase(const std::string& directory, std::string_view name, std::string* found);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_PATH_CASE_H_
