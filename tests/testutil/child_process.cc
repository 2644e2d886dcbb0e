/*
 * Runs a set-up function in a forked child and holds the child until the parent lets it go. The
 * child sends the result of set_up as one byte on the ready pipe, then blocks on the release pipe
 * until the parent closes its end. Release closes that end before it waits for the child.
 */
#include "testutil/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace morvex::testing {

ChildProcess::ChildProcess(const std::function<bool()>& set_up) {
  int ready_pipe[2], release_pipe[2];
  if (pipe(ready_pipe) != 0) return;
  if (pipe(release_pipe) != 0) {
    close(ready_pipe[0]);
    close(ready_pipe[1]);
    return;
  }
  // A failed fork leaves pid_ at -1, so no byte is read and ready() stays false.
  pid_ = fork();
  if (pid_ == 0) {
    close(ready_pipe[0]);
    close(release_pipe[1]);
    char answer = set_up() ? '1' : '0';
    (void)!write(ready_pipe[1], &answer, 1);
    char ignored;
    while (read(release_pipe[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready_pipe[1]);
  close(release_pipe[0]);
  release_fd_ = release_pipe[1];
  char answer = '0';
  if (pid_ > 0) {
    while (read(ready_pipe[0], &answer, 1) < 0 && errno == EINTR) {
    }
  }
  close(ready_pipe[0]);
  ready_ = answer == '1';
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
  if (release_fd_ >= 0) {
    close(release_fd_);
    release_fd_ = -1;
  }
  if (pid_ > 0) {
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

}  // namespace morvex::testing
