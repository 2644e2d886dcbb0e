/*
 * Finds a file by name: first as given when the name holds a '/', otherwise in the current
 * directory, then in each directory of a ':'-separated environment variable. FindFile accepts only
 * regular files and returns their spelling on disk.
 */
#include "support/search_path.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path_case.h"
#include "support/text.h"

namespace morvex {
namespace {

constexpr size_t kMaxVariableName = 50;
constexpr size_t kMaxFileName = 100;

// The spelling on disk of `path` when it names a file (not a directory).
bool FindFile(const std::string& path, std::string* found) {
  if (!platform::IsRegularFile(path)) return false;
  return platform::ResolveExistingPath(path, found);
}

}  // namespace

std::string SearchPath(std::string_view variable, std::string_view file) {
  std::string name(file.substr(0, kMaxFileName));
  if (name.empty()) return std::string();
  std::string found;
  std::string current;
  if (name[0] == '/' || name.find('/') != std::string::npos) {
    if (!FindFile(name, &found)) return std::string();
    // A relative name that was found gets the current directory put in front. If the current
    // directory cannot be read, the relative spelling is returned.
    if (name[0] == '/' || platform::CurrentDirectory(&current) != 0) return found;
    return current + found;
  }
  if (platform::CurrentDirectory(&current) == 0 && FindFile(current + name, &found)) {
    return found;
  }
  std::string variable_name = UpperCase(variable.substr(0, kMaxVariableName));
  std::string list = platform::GetEnvironmentVariable(variable_name).value_or("");
  size_t start = 0;
  // Using <= rather than < lets an empty entry after a final ':' be visited as well. For example,
  // "/a::/b" yields "/a", "", "/b". An unset variable yields one empty entry, which is then
  // skipped.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string directory = list.substr(start, end - start);
    start = end + 1;
    // The current directory was already tried at the top.
    if (directory.empty()) continue;  // the current directory, looked at first
    if (directory.back() != '/') directory.push_back('/');
    if (FindFile(directory + name, &found)) return found;
  }
  return std::string();
}

}  // namespace morvex
