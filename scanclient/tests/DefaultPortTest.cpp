// The client on its default port 9003 (these tests hold the port alone): a second copy finds
// the port taken and ends, the first one goes on serving.

#include "ClientProgram.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultPortTest, ASecondCopyFindsThePortTakenAndEnds) {
  TempFolder folder;
  SaneTestScanner scanner(folder);
  ClientProgram first(folder, scanner, -1, "first.txt");
  ASSERT_TRUE(first.WaitUntilServing()) << first.program().Output();
  EXPECT_NE(first.program().Output().find("--http-port=9003\n"), std::string::npos);
  ClientProgram second(folder, scanner, -1, "second.txt");
  EXPECT_EQ(second.program().Wait(), 1);
  EXPECT_NE(second.program().Output().find("9003"), std::string::npos) << second.program().Output();
  EXPECT_EQ(webui::test::get(first.Url("/qlr_version")).status, 200);
  first.program().Signal(SIGTERM);
  EXPECT_EQ(first.program().Wait(), 0);
}

}  // namespace
