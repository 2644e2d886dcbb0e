// The classic (process-owned) fcntl record lock that other FidoNet software
// takes, for tests of how Morvex's own locks meet it.
#ifndef MORVEX_TESTS_TESTUTIL_CLASSIC_LOCK_H_
#define MORVEX_TESTS_TESTUTIL_CLASSIC_LOCK_H_

#include <sys/types.h>

#include <string>

namespace morvex::testing {

// Locks `length` bytes of `path` from `start` (0: to the end of the file)
// with `type` (F_RDLCK or F_WRLCK); true when the lock was granted at once.
// The descriptor stays open, so the lock lasts as long as the process.
bool ClassicLock(const std::string& path, short type, off_t start, off_t length);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_CLASSIC_LOCK_H_
