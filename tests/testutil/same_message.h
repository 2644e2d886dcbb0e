// Comparison of two whole messages for the tests: every field a base reads
// or writes.
#ifndef MORVEX_TESTS_TESTUTIL_SAME_MESSAGE_H_
#define MORVEX_TESTS_TESTUTIL_SAME_MESSAGE_H_

#include <gtest/gtest.h>

#include "msgbase/message.h"

namespace morvex::testing {

// Success when attributes, names, subject, addresses, dates, kludges and
// body lines are equal; otherwise a failure naming each field that differs.
// Use as EXPECT_TRUE(SameMessage(actual, expected)).
::testing::AssertionResult SameMessage(const Message& actual, const Message& expected);

}  // namespace morvex::testing

#endif  // MORVEX_TESTS_TESTUTIL_SAME_MESSAGE_H_
