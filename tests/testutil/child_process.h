// A forked child process that sets something up (opens a file, takes a lock),
// holds it while the test looks from the parent, and ends when told to.
#ifndef MORVEX_TESTS_TESTUTIL_CHILD_PROCESS_H_
#define MORVEX_TESTS_TESTUTIL_CHILD_PROCESS_H_

#include <sys/types.h>

#include <functional>

namespace morvex::testing {

class ChildProcess {
 public:
  // Forks and runs `set_up` in the child. The constructor returns once
  // `set_up` has returned; ready() tells what it returned. The child keeps
  // what it set up until Release() or the destructor, then exits.
  explicit ChildProcess(const std::function<bool()>& set_up);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool ready() const { return ready_; }
  // Lets the child end and waits for it.
  void Release();

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool ready_ = false;
};

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_CHILD_PROCESS_H_
