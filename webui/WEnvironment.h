#pragma once
// What the first request of a page tells about the browser, as Wt's WEnvironment:
// headers, cookies, URL parameters, client address (from the forwarding header only when
// the peer is a trusted proxy), URL scheme, host name, locale and internal path.

#include "WLocale.h"
#include "web/HttpMessage.h"
#include "web/UrlEncoding.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace webui {

struct ServerConfig;

class WEnvironment {
 public:
  WEnvironment() = default;
  WEnvironment(const HttpRequest& request, const ServerConfig& config, std::string deploymentPath,
               std::string internalPath);

  const std::string* getParameter(const std::string& name) const;
  std::vector<std::string> getParameterValues(const std::string& name) const;
  const ParameterList& getParameterMap() const { return parameters_; }
  const std::string* getCookie(const std::string& name) const;
  const std::map<std::string, std::string>& cookies() const { return cookies_; }
  std::string headerValue(const std::string& name) const;

  const std::string& clientAddress() const { return clientAddress_; }
  // The address of the connection's other end (a proxy when one forwards the request).
  const std::string& peerAddress() const { return peerAddress_; }
  const std::string& urlScheme() const { return urlScheme_; }
  const std::string& hostName() const { return hostName_; }
  const WLocale& locale() const { return locale_; }
  const std::string& userAgent() const { return userAgent_; }
  const std::string& referer() const { return referer_; }
  const std::string& deploymentPath() const { return deploymentPath_; }
  const std::string& internalPath() const { return internalPath_; }
  // Where the kit's own routes and assets are served: the server's deploy path, with "/".
  const std::string& kitPath() const { return kitPath_; }
  // The largest upload the server takes, in bytes (max-request-size).
  std::int64_t maxRequestSize() const { return maxRequestSize_; }
  bool ajax() const { return true; }
  bool supportsCookies() const { return true; }

  // "a=1; b=2" as sent in a Cookie header.
  static std::map<std::string, std::string> parseCookies(const std::string& header);

 private:
  HeaderList headers_;
  ParameterList parameters_;
  std::map<std::string, std::string> cookies_;
  std::string clientAddress_;
  std::string peerAddress_;
  std::string urlScheme_ = "http";
  std::string hostName_;
  WLocale locale_;
  std::string userAgent_;
  std::string referer_;
  std::string deploymentPath_ = "/";
  std::string internalPath_ = "/";
  std::string kitPath_ = "/";
  std::int64_t maxRequestSize_ = 128ll * 1024 * 1024;
};

}  // namespace webui
