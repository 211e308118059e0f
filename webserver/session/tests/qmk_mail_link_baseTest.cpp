/*
 * Checks a host text against the names and ports the server answers for. The whole name must
 * match, ignoring case; a port may be left out, but if given it must be a listed number with
 * nothing after it.
 */
#include "qmk_mail_link_base.h"

#include <gtest/gtest.h>

namespace {

TEST(qmk_link_host_allowed, OnlyHostsAndPortsThisServerAnswersFor) {
  // IPv6 addresses are listed bare, while the host text has them in brackets.
  const std::vector<std::string> names{"localhost", "127.0.0.1", "::1", "capture01"};
  const std::vector<int> ports{10000, 10443};
  const std::pair<const char*, bool> cases[] = {
      {"localhost:10000", true},
      {"LOCALHOST:10443", true},
      {"capture01", true},
      {"127.0.0.1:10000", true},
      {"[::1]:10000", true},
      {"evil.example:10000", false},
      {"localhost:8080", false},
      {"localhost:10000x", false},
      {"", false},
      {":10000", false},
      {"[::1", false},
      {"[::1]x", false},
      {"localhost.evil.example", false},
  };
  for (const auto& [host, allowed] : cases) {
    SCOPED_TRACE(host);
    EXPECT_EQ(qmk_link_host_allowed(host, names, ports), allowed);
  }
}

}  // namespace
