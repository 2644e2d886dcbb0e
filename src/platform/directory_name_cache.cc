/*
 * Keeps in memory the names of at most eight large directories, so that case-insensitive name
 * lookups need not read them again, and keeps those name sets current through inotify. One
 * NameCache instance, reached through the three free functions, owns one inotify descriptor, made
 * on first use, and a vector of CachedDirectory records identified by device and inode. Add places
 * the watch and then reads the directory. LookUp first drains pending events into the sets and
 * then searches by folded name. Once the limit is reached, the least recently used record is
 * dropped, and only the local file systems listed are accepted.
 */
#include "platform/directory_name_cache.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/code_page.h"

namespace morvex::platform {
namespace {

// How many big directories are kept at once.
constexpr size_t kMaxDirectories = 8;

// Creations, deletions and renames in or out change the name set. The SELF events mean the
// directory itself went away, and IN_ONLYDIR refuses a path that is not a directory.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems on which inotify reports every change, also those of other
// processes (not so on NFS, CIFS and other network file systems).
bool IsLocalFileSystem(int fd) {
  struct statfs info;
  if (fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x3153464A:  // jfs
    case 0x794C7630:  // overlayfs
      return true;
    default:
      return false;
  }
}

struct FoldHash {
  size_t operator()(const std::string& s) const {
    // Each byte is folded before mixing, so two names that EqualNoCase calls equal land in the
    // same bucket, as the set requires of its hash and equality.
    size_t hash = 14695981039346656037u;
    for (unsigned char c : s) {
      hash ^= FoldChar(c);
      hash *= 1099511628211u;
    }
    return hash;
  }
};

struct FoldEqual {
  bool operator()(const std::string& a, const std::string& b) const { return EqualNoCase(a, b); }
};

using NameSet = std::unordered_multiset<std::string, FoldHash, FoldEqual>;

// Device and inode identify the directory however it is spelt. watch is the inotify watch
// descriptor, -1 when there is none, and last_use is a tick of clock_ used to pick the record to
// drop.
struct CachedDirectory {
  dev_t device = 0;
  ino_t inode = 0;
  int watch = -1;
  uint64_t last_use = 0;
  NameSet names;
};

// equal_range groups every case-folded match, but only a byte-exact spelling counts here, since
// one directory may hold both 'a' and 'A'.
bool Contains(const NameSet& names, const std::string& name) {
  auto [first, last] = names.equal_range(name);
  return std::any_of(first, last, [&](const std::string& n) { return n == name; });
}

void Erase(NameSet* names, const std::string& name) {
  auto [first, last] = names->equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (*it == name) {
      // Only one exact match is removed; the Contains check in Apply keeps an exact spelling from
      // being inserted twice.
      names->erase(it);
      return;
    }
  }
}

class NameCache {
 public:
  static NameCache& Instance() {
    static NameCache cache;
    return cache;
  }

  CacheAnswer LookUp(const std::string& directory, std::string_view name, std::string* found) {
    // With nothing cached no stat is spent; kUnknown tells the caller to look at the disk itself.
    if (directories_.empty() || !Usable()) return CacheAnswer::kUnknown;
    struct stat st;
    if (stat(directory.empty() ? "." : directory.c_str(), &st) != 0) {
      return CacheAnswer::kUnknown;
    }
    // Events are drained before the search so that names made or removed since the last call
    // count. Draining may also drop this directory, which is why Find comes after it.
    ApplyPendingChanges();
    CachedDirectory* cached = Find(st.st_dev, st.st_ino);
    if (cached == nullptr) return CacheAnswer::kUnknown;
    cached->last_use = ++clock_;
    auto [first, last] = cached->names.equal_range(std::string(name));
    if (first == last) return CacheAnswer::kMissing;
    *found = *std::min_element(first, last);
    return CacheAnswer::kFound;
  }

  bool Add(const std::string& directory, size_t min_entries) {
    if (!Usable()) return false;
    std::string path = directory.empty() ? "." : directory;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return false;
    auto entry = std::make_unique<CachedDirectory>();
    struct stat st;
    bool ok = fstat(dirfd(dir), &st) == 0 && IsLocalFileSystem(dirfd(dir));
    // Already cached under some spelling: success, without a second watch.
    if (ok && Find(st.st_dev, st.st_ino) != nullptr) {
      closedir(dir);
      return true;
    }
    // The watch comes first, so that no change made while the entries are
    // read goes unseen.
    if (ok) entry->watch = inotify_add_watch(fd_, path.c_str(), kWatchMask);
    ok = ok && entry->watch >= 0;
    if (ok) {
      while (const dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0) {
          entry->names.emplace(d->d_name);
        }
      }
      // A directory with fewer than min_entries names is not kept, and its watch is removed again.
      ok = entry->names.size() >= min_entries;
    }
    closedir(dir);
    if (!ok) {
      if (entry->watch >= 0) inotify_rm_watch(fd_, entry->watch);
      return false;
    }
    entry->device = st.st_dev;
    entry->inode = st.st_ino;
    entry->last_use = ++clock_;
    // Eviction comes before adding, so at most kMaxDirectories records exist.
    if (directories_.size() >= kMaxDirectories) DropLeastRecentlyUsed();
    directories_.push_back(std::move(entry));
    return true;
  }

  void Clear() {
    for (auto& d : directories_) {
      // Watches are removed only by the process that made the descriptor; a forked child just
      // forgets its records.
      if (fd_ >= 0 && owner_ == getpid()) inotify_rm_watch(fd_, d->watch);
    }
    directories_.clear();
  }

 private:
  // The inotify descriptor exists and belongs to this process (a forked
  // child must not take its parent's events).
  bool Usable() {
    // Initialisation is tried once: failed_ stops retries after inotify_init1 fails. IN_NONBLOCK
    // lets ApplyPendingChanges read until no event is left.
    if (fd_ < 0 && !failed_) {
      fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      failed_ = fd_ < 0;
      owner_ = getpid();
    }
    return fd_ >= 0 && owner_ == getpid();
  }

  CachedDirectory* Find(dev_t device, ino_t inode) {
    for (auto& d : directories_) {
      if (d->device == device && d->inode == inode) return d.get();
    }
    return nullptr;
  }

  CachedDirectory* FindWatch(int watch) {
    for (auto& d : directories_) {
      if (d->watch == watch) return d.get();
    }
    return nullptr;
  }

  void Drop(CachedDirectory* gone) {
    inotify_rm_watch(fd_, gone->watch);
    std::erase_if(directories_, [&](const auto& d) { return d.get() == gone; });
  }

  void DropLeastRecentlyUsed() {
    // Picks the record with the smallest last_use tick. It is called only when the vector is full,
    // so there is always one to pick.
    auto oldest =
        std::min_element(directories_.begin(), directories_.end(),
                         [](const auto& a, const auto& b) { return a->last_use < b->last_use; });
    Drop(oldest->get());
  }

  void ApplyPendingChanges() {
    // The alignment lets the cast below read inotify_event headers in place.
    alignas(struct inotify_event) char buffer[65536];
    for (;;) {
      ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // On the non-blocking descriptor, a read with nothing queued fails and ends the drain.
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        Apply(*event);
        // Each event is its header plus len bytes of name, padding included, which gives the
        // offset of the next event.
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      }
    }
  }

  void Apply(const struct inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      // Changes were lost: nothing cached can be trusted any more.
      Clear();
      return;
    }
    CachedDirectory* cached = FindWatch(event.wd);
    // Events for a watch already dropped, such as the IN_IGNORED that follows inotify_rm_watch,
    // find no record and are ignored.
    if (cached == nullptr) return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
      Drop(cached);
      return;
    }
    // Events about the watched directory itself carry no name.
    if (event.len == 0) return;
    // strnlen trims the null padding that fills name up to len.
    std::string name(event.name, strnlen(event.name, event.len));
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      // The Contains check keeps a name seen both by the first readdir and by a later create event
      // from being stored twice.
      if (!Contains(cached->names, name)) cached->names.insert(std::move(name));
    } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
      Erase(&cached->names, name);
    }
  }

  int fd_ = -1;
  bool failed_ = false;
  pid_t owner_ = 0;
  uint64_t clock_ = 0;
  std::vector<std::unique_ptr<CachedDirectory>> directories_;
};

}  // namespace

CacheAnswer LookUpCachedName(const std::string& directory, std::string_view name,
                             std::string* found) {
  return NameCache::Instance().LookUp(directory, name, found);
}

bool CacheDirectoryNames(const std::string& directory, size_t min_entries) {
  return NameCache::Instance().Add(directory, min_entries);
}

void ClearDirectoryNameCache() { NameCache::Instance().Clear(); }

}  // namespace morvex::platform
