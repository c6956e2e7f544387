// A GoogleTest program with one passing and one failing test, for the emulator's own test
// (tests/env/emulator.sh): a failure it reports must reach CTest as one.

#include <gtest/gtest.h>

TEST(Verdict, Passes) { EXPECT_EQ(2 + 2, 4); }

// Fails on purpose, as a fault of the program under test would: an expectation, not a crash.
TEST(Verdict, Fails) { EXPECT_EQ(2 + 2, 5) << "failing on purpose"; }
