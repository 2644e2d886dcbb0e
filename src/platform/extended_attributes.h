// Extended attributes of files: the Linux user.* attributes, which stand in
// for the OS/2 extended attributes that a file can carry with it.
//
// Only the "user." namespace is used: listing returns only those names, and
// getting, setting or removing any other name fails with
// kErrorNotUserAttribute. Symbolic links are followed (the attributes are the
// target's). The file is found without regard to case, like every other
// open (see path_case.h). Results are 0 or an errno value. Setting and
// removing are announced to the file change hook first
// (file_change_hook.h), which may fail them.
#ifndef MORVEX_PLATFORM_EXTENDED_ATTRIBUTES_H_
#define MORVEX_PLATFORM_EXTENDED_ATTRIBUTES_H_

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace morvex::platform {

// Every name handled here begins with this prefix.
inline constexpr std::string_view kUserAttributePrefix = "user.";

// The file system does not keep user attributes (or not on this file).
inline constexpr int kErrorAttributesNotSupported = ENOTSUP;
// The file has no attribute of that name.
inline constexpr int kErrorNoSuchAttribute = ENODATA;
// The name is not in the user namespace (or is "user." alone).
inline constexpr int kErrorNotUserAttribute = EINVAL;

// A name of the user namespace: "user." followed by at least one character,
// no NUL, at most 255 bytes in all (the system's limit).
bool IsUserAttributeName(std::string_view name);

// The names of the user attributes of `path`, in the order the system lists
// them, into *names (replaced). A file system without user attributes counts
// as a file without any: 0 and an empty list.
int ListUserAttributes(const std::string& path, std::vector<std::string>* names);

// The value of the attribute `name` into *value (replaced);
// kErrorNoSuchAttribute when the file has none of that name.
int GetAttribute(const std::string& path, const std::string& name, std::string* value);

// Sets the attribute `name` to `value`, creating or replacing it.
int SetAttribute(const std::string& path, const std::string& name, std::string_view value);

// Removes the attribute `name`; kErrorNoSuchAttribute when there is none.
int RemoveAttribute(const std::string& path, const std::string& name);

}  // namespace morvex::platform

#endif  // MORVEX_PLATFORM_EXTENDED_ATTRIBUTES_H_
