// A test that means to end the process through Halt says so with EXPECT_HALT: the statement
// runs in a death-test child that may leave through Halt with the code given. Anywhere else the
// test main turns a Halt into a failure of the test program, and an exit before the summary
// everywhere.
#pragma once

#include <gtest/gtest.h>

namespace testexit {

// Marks the coming Halt of this process as the test's own.
void ExpectHalt();

} // namespace testexit

#define EXPECT_HALT(statement, code, pattern)                                                      \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            ::testexit::ExpectHalt();                                                              \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(code), pattern)
