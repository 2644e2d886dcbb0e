/*
 * Maps a path to the spelling an existing entry has on disk when the exact spelling names nothing.
 * ResolveExistingPath and ResolvePathForCreate trim trailing slashes, split off the last component
 * and hand the directory part to the mutually recursive ResolvePrefix and ResolveMissing. These
 * walk back only to the first directory whose exact spelling exists. Each missing component is
 * matched by FindNameNoCase, which asks the directory name cache first and otherwise scans with
 * readdir; trailing slashes are put back on every result.
 */
#include "platform/path_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/code_page.h"
#include "platform/directory_name_cache.h"

namespace morvex::platform {
namespace {

bool EntryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// lstat, unlike the stat of EntryExists, also finds a symbolic link whose target is missing, so a
// create keeps such a link's exact name.
bool LinkExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// These names cannot be matched by case: resolving one fails, and directory scans skip them.
bool IsSpecialComponent(std::string_view name) {
  return name.empty() || name == "." || name == "..";
}

// Strips the trailing slashes of `path` (keeping a lone "/").
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Splits `path` (no trailing slash) into the directory part with its slashes
// ("" when there is none) and the last component.
void SplitLast(std::string_view path, std::string_view* prefix, std::string_view* name) {
  // For "a/b//c" the prefix is "a/b//" and the name "c"; for "c" the prefix is empty.
  size_t slash = path.find_last_of('/');
  *prefix = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  *name = path.substr(prefix->size());
}

bool ResolveMissing(std::string_view path, std::string* resolved);

// Resolves the directory part `prefix` (with its trailing slashes) of a path.
bool ResolvePrefix(std::string_view prefix, std::string* resolved) {
  if (prefix.empty()) {
    resolved->clear();
    return true;
  }
  std::string_view directory = WithoutTrailingSlashes(prefix);
  if (EntryExists(std::string(directory))) {
    resolved->assign(prefix);
    return true;
  }
  std::string resolved_directory;
  if (!ResolveMissing(directory, &resolved_directory)) return false;
  *resolved = resolved_directory;
  resolved->append(prefix.substr(directory.size()));
  return true;
}

// Resolves `path` (no trailing slash), whose exact spelling is known or
// assumed not to exist.
bool ResolveMissing(std::string_view path, std::string* resolved) {
  // Example: for "/data/Files/AREA.SQD" with "/data/files/area.sqd" on disk, "/data/Files" does
  // not exist, so the existing prefix "/data/" is kept, "Files" matches "files", the slash is put
  // back, and "AREA.SQD" is then matched inside "/data/files/".
  std::string_view prefix, name;
  SplitLast(path, &prefix, &name);
  if (IsSpecialComponent(name)) return false;
  std::string resolved_prefix;
  if (!ResolvePrefix(prefix, &resolved_prefix)) return false;
  std::string found;
  if (!FindNameNoCase(resolved_prefix, name, &found)) return false;
  *resolved = resolved_prefix + found;
  return true;
}

}  // namespace

bool ResolveExistingPath(const std::string& path, std::string* resolved) {
  if (path.empty()) return false;
  if (EntryExists(path)) {
    *resolved = path;
    return true;
  }
  // The slashes are left out while matching and appended again, so "Dir/" can resolve to "dir/".
  std::string_view trimmed = WithoutTrailingSlashes(path);
  std::string result;
  if (!ResolveMissing(trimmed, &result)) return false;
  result.append(std::string_view(path).substr(trimmed.size()));
  *resolved = std::move(result);
  return true;
}

std::string ExistingSpelling(const std::string& path) {
  std::string resolved;
  return ResolveExistingPath(path, &resolved) ? resolved : path;
}

bool ResolvePathForCreate(const std::string& path, std::string* resolved, bool* exists) {
  if (path.empty()) return false;
  std::string_view trimmed = WithoutTrailingSlashes(path);
  std::string_view trailing = std::string_view(path).substr(trimmed.size());
  std::string_view prefix, name;
  SplitLast(trimmed, &prefix, &name);
  std::string result;
  if (!ResolvePrefix(prefix, &result)) return false;
  std::string exact = result + std::string(name);
  std::string found;
  // A special name or an entry with the exact spelling is never swapped for a case variant;
  // *exists then comes from lstat.
  if (IsSpecialComponent(name) || LinkExists(exact)) {
    *exists = LinkExists(exact);
    result = std::move(exact);
  } else if (FindNameNoCase(result, name, &found)) {
    *exists = true;
    result += found;
  } else {
    *exists = false;
    result = std::move(exact);
  }
  result.append(trailing);
  *resolved = std::move(result);
  return true;
}

bool FindNameNoCase(const std::string& directory, std::string_view name, std::string* found) {
  switch (LookUpCachedName(directory, name, found)) {
    case CacheAnswer::kFound:
      return true;
    case CacheAnswer::kMissing:
      return false;
    case CacheAnswer::kUnknown:
      break;
  }
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  size_t count = 0;
  while (const dirent* entry = readdir(dir)) {
    ++count;
    std::string_view candidate = entry->d_name;
    if (IsSpecialComponent(candidate) || !EqualNoCase(candidate, name)) continue;
    // Keeping the smallest match in byte order makes the answer independent of the order in which
    // readdir returns entries.
    if (!any || candidate < *found) *found = candidate;
    any = true;
  }
  closedir(dir);
  // The count includes "." and ".."; a directory this large is handed to CacheDirectoryNames after
  // the scan, whether or not a match was found.
  if (count >= kNameCacheMinEntries) CacheDirectoryNames(directory);
  return any;
}

}  // namespace morvex::platform
