#pragma once
// Builds the application of each new browser session: the web application itself, or, for a
// plain HTTP request while HTTPS is configured, a bare one that redirects to HTTPS.

#include <webui/WApplication.h>

#include <memory>
#include <string>

class QmvApplicationFactory {
 public:
  // The state behind `https_port` outlives the server.
  explicit QmvApplicationFactory(const int& https_port);

  std::unique_ptr<webui::WApplication> createApplication(const webui::WEnvironment& environment) const;

  // "https://" + the host without its port + ":" + the HTTPS port; path and query are dropped.
  static std::string HttpsRedirectUrl(const std::string& host_name, int https_port);

 private:
  const int& https_port_;
};
