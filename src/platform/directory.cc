/*
 * Lists a directory through opendir and readdir, finding the directory's spelling without regard
 * to case and filtering names with a DOS pattern. VisitDirectory does the work: a pattern without
 * wildcards is resolved with one fstatat or FindNameNoCase lookup instead of a scan, and otherwise
 * each readdir entry is tested with MatchDosPattern. DescribeEntry then fills the entry from
 * d_type, fstatat or statx, as DirDetail asks, and ListDirectory only collects the visited
 * entries. OpenDirectory closes the DIR on every return path of VisitDirectory.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "platform/code_page.h"
#include "platform/dos_time.h"
#include "platform/path_case.h"
#include "platform/system_error.h"

namespace morvex::platform {
namespace {

// Sizes are clamped to this value, the largest a uint32_t holds.
constexpr uint64_t kLargestReportedSize = 4294967295u;

// '*' and '?' glob without regard to case; the classic single-backtrack walk.
bool Glob(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, resume = 0;
  // star remembers the last '*' seen and resume the name position it last matched from. On a
  // mismatch the star absorbs one more name character and matching restarts just after it. E.g.
  // '*.TXT' against 'a.b.txt' fails at 'b' after the first '.', and the star grows until '.txt'
  // matches.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldChar(static_cast<unsigned char>(pattern[p])) ==
                                         FoldChar(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

class OpenDirectory {
 public:
  explicit OpenDirectory(DIR* dir) : dir_(dir) {}
  ~OpenDirectory() {
    if (dir_ != nullptr) closedir(dir_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// Opens `directory`, found without regard to case; *path receives the
// spelling opened.
DIR* OpenDirectoryNoCase(const std::string& directory, std::string* path, int* error) {
  DIR* dir = nullptr;
  *error = CallWithExistingSpelling(directory.empty() ? "." : directory,
                                    [&](const std::string& spelling) {
                                      *path = spelling;
                                      // *path records each spelling tried; when opendir succeeds
                                      // it holds the one that opened, which FindNameNoCase uses
                                      // later.
                                      dir = opendir(spelling.c_str());
                                      return dir != nullptr;
                                    });
  return dir;
}

// Fills in what `detail` asks for beyond the name. False when the entry is
// gone (or, as a dangling symbolic link, names nothing).
bool DescribeEntry(int dir_fd, unsigned char d_type, DirDetail detail, DirEntry* entry) {
  entry->hidden = !entry->name.empty() && entry->name[0] == '.';
  if (detail == DirDetail::kNames) {
    // d_type from readdir saves a system call for plain files and directories. DT_UNKNOWN,
    // symbolic links and other types fall back to fstatat, which follows links, so a link to a
    // directory counts as a directory.
    if (d_type == DT_DIR || d_type == DT_REG) {
      entry->is_directory = d_type == DT_DIR;
      return true;
    }
    struct stat st;
    if (fstatat(dir_fd, entry->name.c_str(), &st, 0) != 0) return false;
    entry->is_directory = S_ISDIR(st.st_mode);
    return true;
  }
  // statx follows symbolic links here, as no AT_SYMLINK_NOFOLLOW is passed.
  struct statx sx;
  if (statx(dir_fd, entry->name.c_str(), AT_STATX_SYNC_AS_STAT,
            STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) != 0) {
    return false;
  }
  entry->is_directory = S_ISDIR(sx.stx_mode);
  entry->size = static_cast<uint32_t>(sx.stx_size > kLargestReportedSize ? kLargestReportedSize
                                                                         : sx.stx_size);
  const int64_t written = sx.stx_mtime.tv_sec;
  // Birth time is used only when statx reports it in stx_mask; otherwise the modification time is
  // used.
  const int64_t born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : written;
  // A conversion to local time costs more than the statx; most files are
  // written in the second they are made.
  entry->write_time = DosTimeOfUnixTime(written);
  entry->dos_time = born == written ? entry->write_time : DosTimeOfUnixTime(born);
  return true;
}

}  // namespace

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool MatchDosPattern(std::string_view pattern, std::string_view name) {
  // E.g. 'FILE.*' against 'FILE' fails in Glob because the name has no '.', so 'FILE' is globbed
  // against 'FILE' and matches. '*.*' against 'README' falls back to '*' in the same way.
  if (Glob(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

int VisitDirectory(const std::string& directory, std::string_view pattern, DirDetail detail,
                   const std::function<void(const DirEntry&)>& visit) {
  int error = kOk;
  std::string path;
  OpenDirectory dir(OpenDirectoryNoCase(directory, &path, &error));
  if (dir.get() == nullptr) return error;
  int dir_fd = dirfd(dir.get());

  DirEntry entry;
  // A plain name is looked up directly instead of reading the whole directory. '.', '..' and the
  // empty pattern go through the scan, where the empty pattern matches no entry.
  if (!HasWildcards(pattern) && !pattern.empty() && !IsDotOrDotDot(pattern)) {
    entry.name = pattern;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW lets a dangling link count as present here; DescribeEntry then leaves it
    // out, since it names nothing.
    if (fstatat(dir_fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
        FindNameNoCase(path, pattern, &entry.name)) {
      if (DescribeEntry(dir_fd, DT_UNKNOWN, detail, &entry)) visit(entry);
    }
    // kOk whether or not the name was found: a missing name is an empty listing, not an error.
    return kOk;
  }

  for (;;) {
    // errno is reset so that a null from readdir tells the end of the directory (errno 0) from a
    // read error.
    errno = 0;
    const dirent* found = readdir(dir.get());
    if (found == nullptr) return errno;
    std::string_view name = found->d_name;
    if (IsDotOrDotDot(name) || !MatchDosPattern(pattern, name)) continue;
    // Resetting the entry clears the size and times left by the previous match.
    entry = DirEntry();
    entry.name = name;
    if (DescribeEntry(dir_fd, found->d_type, detail, &entry)) visit(entry);
  }
}

int ListDirectory(const std::string& directory, std::string_view pattern, DirDetail detail,
                  std::vector<DirEntry>* entries) {
  entries->clear();
  return VisitDirectory(directory, pattern, detail,
                        [entries](const DirEntry& entry) { entries->push_back(entry); });
}

}  // namespace morvex::platform
