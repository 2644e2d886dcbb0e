// What the integrity check of a message base found (squish_check.h,
// msg_dir_check.h), each finding one line of fixed English text.
#ifndef MORVEX_MSGBASE_BASE_CHECK_H_
#define MORVEX_MSGBASE_BASE_CHECK_H_

#include <string>
#include <vector>

namespace morvex {

struct BaseCheck {
  // What makes the base unsound: a message that cannot be read or may be
  // lost, or links and counters that would lead a reader or a writer astray.
  std::vector<std::string> problems;
  // What every reader and writer copes with: the leftovers of an operation
  // that was interrupted (space not yet reused, records after the count),
  // which Morvex tidies when it next opens the base.
  std::vector<std::string> notes;

  bool sound() const { return problems.empty(); }
};

}  // namespace morvex

#endif  // MORVEX_MSGBASE_BASE_CHECK_H_
