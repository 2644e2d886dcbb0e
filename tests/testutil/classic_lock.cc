/*
 * Takes an fcntl record lock on a freshly opened descriptor that is never closed, so the lock
 * belongs to the calling process; F_SETLK fails at once on a conflict instead of waiting.
 */
#include "testutil/classic_lock.h"

#include <fcntl.h>
#include <unistd.h>

namespace morvex::testing {

bool ClassicLock(const std::string& path, short type, off_t start, off_t length) {
  int fd = open(path.c_str(), type == F_RDLCK ? O_RDONLY : O_RDWR);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, F_SETLK, &lock) == 0;
}

}  // namespace morvex::testing
