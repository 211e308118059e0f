/*
 * Checks that the redirect address is the root and the path simply joined: an empty root leaves
 * the path as it is, and "/capture/" with "/" keeps both slashes.
 */
#include "qmk_redirect.h"

#include <gtest/gtest.h>

namespace {

TEST(Redirect, TheReverseProxyRootPrecedesThePathUnchanged) {
  const struct {
    const char* root;
    const char* path;
    const char* expected;
  } cases[] = {
      {"", "/", "/"},
      {"/capture", "/", "/capture/"},
      {"/capture", "/?_=/create_account", "/capture/?_=/create_account"},
      // The root is not normalised.
      {"/capture/", "/", "/capture//"},
      {"https://proxy.example/qmv", "/", "https://proxy.example/qmv/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " + " + c.path);
    EXPECT_EQ(qmk_redirect_url(c.root, c.path), c.expected);
  }
}

}  // namespace
