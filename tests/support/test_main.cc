// The gtest entry point of every unit-test executable.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Death tests re-run the test in a fresh process: safe with the threads the
  // logger and the mixer start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
