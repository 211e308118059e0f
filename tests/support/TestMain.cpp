// The main of every test binary: the programs' logs and data go to the build tree unless a
// test run names other folders, so tests never write to the user's own folders.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("VARN_LOG_DIR", VARN_TEST_OUTPUT_DIR "/log", 0);
  ::setenv("VARN_DATA_DIR", VARN_TEST_OUTPUT_DIR "/data", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
