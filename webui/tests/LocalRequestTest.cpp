/*
 * Builds requests by hand and checks two answers drawn from them: whether the visitor sits on this
 * machine, and whether the request may control the server. Each table row becomes an HttpRequest
 * and then a WEnvironment, and LocalRequest judges that environment, so no connection is opened.
 * The first test varies the peer address, the forwarding headers and the trusted proxies; the
 * second varies only the fetch metadata.
 */
#include <webui/LocalRequest.h>
#include <webui/WEnvironment.h>
#include <webui/web/ServerConfig.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LocalCase {
  const char* name;
  std::string peer;
  webui::HeaderList headers;
  std::vector<std::string> trusted_proxies;
  bool local;
};

TEST(LocalRequest, OnlyThisMachineWithoutAProxyIsLocal) {
  const std::vector<LocalCase> cases = {
      {"loopback", "127.0.0.1", {}, {}, true},
      {"IPv6 loopback", "::1", {}, {}, true},
      {"mapped loopback", "::ffff:127.0.0.1", {}, {}, true},
      {"another machine", "10.0.0.5", {}, {}, false},
      {"a proxy on this machine", "127.0.0.1", {{"x-forwarded-for", "203.0.113.9"}}, {}, false},
      {"a proxy naming this machine", "127.0.0.1", {{"x-forwarded-for", "127.0.0.1"}}, {}, false},
      {"a standard forwarding header", "127.0.0.1", {{"forwarded", "for=203.0.113.9"}}, {}, false},
      {"a trusted proxy speaking for a visitor", "10.0.0.1", {{"x-forwarded-for", "203.0.113.9"}}, {"10.0.0.1"}, false},
      {"a trusted proxy speaking for loopback", "10.0.0.1", {{"x-forwarded-for", "127.0.0.1"}}, {"10.0.0.1"}, false},
  };
  for (const LocalCase& c : cases) {
    // Names the row in a failure message, since all rows share the one EXPECT below.
    SCOPED_TRACE(c.name);
    webui::HttpRequest request;
    request.method = "GET";
    request.path = "/closeserver";
    request.peerAddress = c.peer;
    request.headers = c.headers;
    webui::ServerConfig config;
    config.trustedProxies = c.trusted_proxies;
    const webui::WEnvironment environment(request, config, "/", "/closeserver");
    EXPECT_EQ(webui::LocalRequest::IsLocalMachine(environment), c.local);
  }
}

// Only a navigation that another site started is refused; a browser that sends no such
// header (an older one, a tool on this machine) is judged by its address alone.
TEST(LocalRequest, ACrossSiteNavigationMayNotControlTheServer) {
  struct Case {
    const char* name;
    webui::HeaderList headers;
    bool may_control;
  };
  const Case cases[] = {
      {"typed or bookmarked", {{"sec-fetch-site", "none"}}, true},
      {"from the server's own page", {{"sec-fetch-site", "same-origin"}}, true},
      {"no fetch metadata", {}, true},
      {"a page elsewhere", {{"sec-fetch-site", "cross-site"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    webui::HttpRequest request;
    request.method = "GET";
    request.path = "/closeserver";
    // Loopback in every row, so a refusal can come only from the header.
    request.peerAddress = "127.0.0.1";
    request.headers = c.headers;
    const webui::WEnvironment environment(request, webui::ServerConfig{}, "/", "/closeserver");
    EXPECT_EQ(webui::LocalRequest::MayControlServer(environment), c.may_control);
  }
}

}  // namespace
