/*
 * Reads and writes Linux extended attributes directly with setxattr, listxattr and getxattr.
 * UserAttributes walks the NUL-separated name list that listxattr returns and keeps only names in
 * the "user." namespace.
 */
#include "testutil/user_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <string_view>

#include "testutil/temp_dir.h"

namespace morvex::testing {

bool UserAttributesSupported(const std::string& directory) {
  std::string probe = directory + ".xattr-probe";
  if (!WriteFile(probe, "")) return false;
  // Support is judged by setting one attribute on an empty scratch file, which is removed
  // afterwards whatever the outcome.
  bool supported = setxattr(probe.c_str(), "user.morvex.probe", "1", 1, 0) == 0;
  unlink(probe.c_str());
  return supported;
}

bool SetUserAttributes(const std::string& path, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    if (setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

std::map<std::string, std::string> UserAttributes(const std::string& path) {
  std::map<std::string, std::string> result;
  // The name list and each value are read into 64 KiB buffers: a list that does not fit makes
  // listxattr fail and gives an empty map, and a value that does not fit is skipped.
  std::string list(65536, '\0');
  ssize_t size = listxattr(path.c_str(), list.data(), list.size());
  if (size <= 0) return result;
  list.resize(static_cast<size_t>(size));
  size_t start = 0;
  while (start < list.size()) {
    std::string name = list.c_str() + start;
    start += name.size() + 1;
    if (std::string_view(name).substr(0, 5) != "user.") continue;
    std::string value(65536, '\0');
    ssize_t length = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0) continue;
    value.resize(static_cast<size_t>(length));
    result[name] = value;
  }
  return result;
}

}  // namespace morvex::testing
