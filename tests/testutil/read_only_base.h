// What the tests of both base formats share about a base opened only to
// read: the options that ask for it, and the check that it refuses every
// change.
#ifndef MORVEX_TESTS_TESTUTIL_READ_ONLY_BASE_H_
#define MORVEX_TESTS_TESTUTIL_READ_ONLY_BASE_H_

#include <gtest/gtest.h>

#include "msgbase/message_base.h"

namespace morvex::testing {

// BaseOptions with read_only set, the rest as default.
BaseOptions ReadOnlyOptions();

// Success when WriteMessage, ChangeAttributes, DeleteMessage and SetLastRead
// on message 1 of the acquired `base` each fail with BaseError::kReadOnly. Use as
// EXPECT_TRUE(RefusesEveryChange(base)).
::testing::AssertionResult RefusesEveryChange(MessageBase& base);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_READ_ONLY_BASE_H_
