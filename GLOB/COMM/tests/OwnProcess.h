#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Runs body in a fresh process of this test program, for what changes the
// whole process for good (the modem manager's list, the library release).
// The child ends with 1 when body recorded a failure; it ends through exit
// so that a sanitizer's findings at exit fail the test too.
#define EXPECT_IN_OWN_PROCESS(body)                                                  \
    do {                                                                             \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                              \
        EXPECT_EXIT(                                                                 \
            {                                                                        \
                body;                                                                \
                std::exit(::testing::Test::HasFailure() ? 1 : 0);                    \
            },                                                                       \
            ::testing::ExitedWithCode(0), "");                                       \
    } while (false)
