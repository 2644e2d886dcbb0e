// A fresh directory under the system temp directory, removed with everything
// in it when the object goes away.
#ifndef MORVEX_TESTS_TESTUTIL_TEMP_DIR_H_
#define MORVEX_TESTS_TESTUTIL_TEMP_DIR_H_

#include <string>

namespace morvex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, with a trailing '/'.
  const std::string& path() const { return path_; }
  // path() + name.
  std::string operator/(const std::string& name) const { return path_ + name; }

  // Writes a file below the directory (creating parent directories) and
  // returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Reads a whole file below the directory; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Whole-file helpers for absolute paths.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_TEMP_DIR_H_
