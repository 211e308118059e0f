/*
 * Decides for each new session whether it gets the real application or a bare one that only
 * redirects. The HTTPS port is read through the stored reference at every call, so a port set
 * after construction still counts.
 */
#include "QmvApplicationFactory.h"

#include "QmvDefaults.h"

#include <core/log/CNFLogAv.h>
#include <webserver/session/qmk_app.h>

#include <iostream>

QmvApplicationFactory::QmvApplicationFactory(const int& https_port) : https_port_(https_port) {}

std::unique_ptr<webui::WApplication> QmvApplicationFactory::createApplication(
    const webui::WEnvironment& environment) const {
  CNFLogAv log(std::string(qmv_defaults::kTraceModule), "createApplication");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "createApplication:qmk_app");
  // A negative port means no HTTPS, so plain HTTP sessions get the real application too.
  if (environment.urlScheme() == "https" || https_port_ < 0) {
    auto application = std::make_unique<qmk_app>(environment);
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "createApplication:qmk_app.2");
    return application;
  }
  auto bare = std::make_unique<webui::WApplication>(environment);
  const std::string url = HttpsRedirectUrl(environment.hostName(), https_port_);
  bare->redirect(url);
  std::cerr << "\nREDIRECTING TO HTTPS" << url << std::endl;
  return bare;
}

std::string QmvApplicationFactory::HttpsRedirectUrl(const std::string& host_name, int https_port) {
  const std::string host = host_name.substr(0, host_name.find(':'));
  return "https://" + host + ":" + std::to_string(https_port);
}
