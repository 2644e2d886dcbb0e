/*
 * Backs TempDir. The constructor makes a uniquely named directory and keeps its path with a
 * trailing slash, so names are joined by plain concatenation. The destructor deletes the whole
 * tree. WriteFile and ReadFile do the byte-exact whole-file work for the class and for callers
 * with absolute paths.
 */
#include "testutil/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvex::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "morvex-test-XXXXXX").string();
  // mkdtemp fills in the six X's in place, so the string's own buffer is passed; on failure it
  // throws rather than keeping an unusable path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + name;
  fs::create_directories(fs::path(full).parent_path());
  WriteFile(full, bytes);
  return full;
}

std::string TempDir::Read(const std::string& name) const { return ReadFile(path_ + name); }

bool TempDir::Exists(const std::string& name) const {
  std::error_code ec;
  return fs::exists(path_ + name, ec);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace morvex::testing
