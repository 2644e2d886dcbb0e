/*
 * Wraps the Linux xattr calls for the user namespace only. Each call first turns the path into the
 * spelling that exists on disk, found without regard to case. Lists and values are read through
 * FetchSized. Setting or removing is first announced to the file change hook, which can refuse it.
 */
#include "platform/extended_attributes.h"

#include <sys/xattr.h>

#include "platform/file_change_hook.h"
#include "platform/path_case.h"
#include "platform/system_error.h"

namespace morvex::platform {
namespace {

constexpr size_t kMaxAttributeName = 255;
// How often a list or a value is fetched again when it grew between asking
// for its size and reading it.
constexpr int kMaxSizeRetries = 8;

// Listing treats this error as a file without attributes.
bool IsNotSupported(int error) { return error == kErrorAttributesNotSupported; }

// Reads a list or a value whose size the system reports when asked with an
// empty buffer: `fetch(buffer, size)` behaves like getxattr/listxattr.
template <typename Fetch>
int FetchSized(Fetch fetch, std::string* bytes) {
  // Another process can enlarge the data between the size query and the read, which then fails
  // with ERANGE; the loop asks for the new size, up to kMaxSizeRetries times.
  for (int attempt = 0; attempt < kMaxSizeRetries; ++attempt) {
    ssize_t size = fetch(nullptr, 0);
    if (size < 0) return errno;
    bytes->assign(static_cast<size_t>(size), '\0');
    // An empty list or value needs no second call.
    if (size == 0) return kOk;
    ssize_t got = fetch(bytes->data(), bytes->size());
    if (got >= 0) {
      bytes->resize(static_cast<size_t>(got));
      return kOk;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

}  // namespace

bool IsUserAttributeName(std::string_view name) {
  // For example, "user." alone is 5 bytes, not more than the prefix, so it is refused.
  return name.size() > kUserAttributePrefix.size() && name.size() <= kMaxAttributeName &&
         name.substr(0, kUserAttributePrefix.size()) == kUserAttributePrefix &&
         name.find('\0') == std::string_view::npos;
}

int ListUserAttributes(const std::string& path, std::vector<std::string>* names) {
  names->clear();
  std::string file = ExistingSpelling(path);
  std::string list;
  int error = FetchSized(
      [&file](char* buffer, size_t size) { return listxattr(file.c_str(), buffer, size); }, &list);
  if (IsNotSupported(error)) return kOk;
  if (error != kOk) return error;
  size_t start = 0;
  // The list is names each ended by NUL; of user.a and trusted.b only user.a is kept, and a last
  // name without its NUL ends at the list's end.
  while (start < list.size()) {
    size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    std::string_view name(list.data() + start, end - start);
    if (IsUserAttributeName(name)) names->emplace_back(name);
    start = end + 1;
  }
  return kOk;
}

int GetAttribute(const std::string& path, const std::string& name, std::string* value) {
  if (!IsUserAttributeName(name)) return kErrorNotUserAttribute;
  std::string file = ExistingSpelling(path);
  return FetchSized(
      [&file, &name](char* buffer, size_t size) {
        return getxattr(file.c_str(), name.c_str(), buffer, size);
      },
      value);
}

int SetAttribute(const std::string& path, const std::string& name, std::string_view value) {
  if (!IsUserAttributeName(name)) return kErrorNotUserAttribute;
  // The hook hears the caller's path before the case-insensitive look-up, so a refused change
  // never touches the file.
  if (int refused = AnnouncePathChange(FileChangeKind::kSetAttributes, path); refused != kOk) {
    return refused;
  }
  std::string file = ExistingSpelling(path);
  return setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? kOk : errno;
}

int RemoveAttribute(const std::string& path, const std::string& name) {
  if (!IsUserAttributeName(name)) return kErrorNotUserAttribute;
  if (int refused = AnnouncePathChange(FileChangeKind::kSetAttributes, path); refused != kOk) {
    return refused;
  }
  std::string file = ExistingSpelling(path);
  return removexattr(file.c_str(), name.c_str()) == 0 ? kOk : errno;
}

}  // namespace morvex::platform
