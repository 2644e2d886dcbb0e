// Test helpers for the user extended attributes of files, straight through
// the system calls (independent of the code under test).
#ifndef MORVEX_TESTS_TESTUTIL_USER_ATTRIBUTES_H_
#define MORVEX_TESTS_TESTUTIL_USER_ATTRIBUTES_H_

#include <map>
#include <string>

namespace morvex::testing {

// The file system of `directory` keeps user attributes (tried on a scratch
// file there).
bool UserAttributesSupported(const std::string& directory);

// Sets user attributes on `path` (names with their "user." prefix); false when
// one cannot be set.
bool SetUserAttributes(const std::string& path, const std::map<std::string, std::string>& values);

// Every user attribute of `path`, by name.
std::map<std::string, std::string> UserAttributes(const std::string& path);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_USER_ATTRIBUTES_H_
