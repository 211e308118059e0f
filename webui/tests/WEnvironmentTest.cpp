/*
 * Builds requests by hand and checks what WEnvironment derives from them: the client address
 * behind proxies, then the scheme, host, locale, parameters, cookies and headers. The proxy test
 * runs a table of peers against one ServerConfig, while the second test reads many values from a
 * single request. Each request is filled in before the environment is constructed from it.
 */
#include <webui/WEnvironment.h>
#include <webui/web/ServerConfig.h>

#include <gtest/gtest.h>

namespace webui {
namespace {

TEST(WEnvironmentTest, TakesTheClientAddressFromForwardingOnlyForTrustedProxies) {
  ServerConfig config;
  config.trustedProxies = {"10.0.0.1", "10.0.0.2"};
  struct Case {
    const char* name;
    std::string peer;
    std::string forwarded;
    std::string client;
  };
  const Case cases[] = {
      {"direct client", "192.0.2.7", "", "192.0.2.7"},
      {"untrusted peer cannot claim an address", "192.0.2.7", "203.0.113.9", "192.0.2.7"},
      {"trusted proxy", "10.0.0.1", "203.0.113.9", "203.0.113.9"},
      {"chain of proxies", "10.0.0.1", "198.51.100.1, 203.0.113.9, 10.0.0.2", "203.0.113.9"},
      {"trusted proxy without header", "10.0.0.1", "", "10.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.peerAddress = c.peer;
    // An empty table entry stands for a request without the header, not for a header with an empty
    // value.
    if (!c.forwarded.empty()) request.headers.emplace_back("x-forwarded-for", c.forwarded);
    WEnvironment environment(request, config, "/", "/");
    EXPECT_EQ(environment.clientAddress(), c.client);
    EXPECT_EQ(environment.peerAddress(), c.peer);
  }
}

TEST(WEnvironmentTest, ReadsHeadersCookiesParametersAndLocale) {
  HttpRequest request;
  request.peerAddress = "127.0.0.1";
  request.secure = true;
  request.query = "acc=A%20B&x=1&x=2";
  request.headers = {{"host", "capture.example:8443"},
                     {"cookie", "qmk_lang=portuguese-br; qmk_repw=1; empty="},
                     {"accept-language", "es-ES,es;q=0.9,en;q=0.8"},
                     {"user-agent", "test agent"},
                     {"x-dada-proxy-auth-user", "ana"}};
  WEnvironment environment(request, ServerConfig(), "/", "/Dashboard");
  EXPECT_EQ(environment.urlScheme(), "https");
  EXPECT_EQ(environment.hostName(), "capture.example:8443");
  EXPECT_EQ(environment.locale().name(), "es-ES");
  EXPECT_EQ(*environment.getParameter("acc"), "A B");
  EXPECT_EQ(environment.getParameterValues("x"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(environment.getParameter("none"), nullptr);
  EXPECT_EQ(*environment.getCookie("qmk_lang"), "portuguese-br");
  // A cookie sent without a value gives a pointer to an empty string, whereas an absent one gives
  // null.
  EXPECT_EQ(*environment.getCookie("empty"), "");
  EXPECT_EQ(environment.getCookie("qmk_uspw"), nullptr);
  EXPECT_EQ(environment.headerValue("X-DADA-Proxy-AUTH-USER"), "ana");
  EXPECT_EQ(environment.userAgent(), "test agent");
  EXPECT_EQ(environment.internalPath(), "/Dashboard");
}

}  // namespace
}  // namespace webui
