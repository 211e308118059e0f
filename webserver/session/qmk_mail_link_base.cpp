/*
 * Picks the scheme and host that mailed links start with. A configured main address wins and is
 * used without a host check. When it is blank the request's own host is taken, provided it matches
 * the names and ports gathered from the running server. The matching depends on its arguments
 * alone, so it works without a server. A refusal is logged and returned as an empty optional,
 * which callers have to handle.
 */
#include "qmk_mail_link_base.h"

#include "qmk_app.h"

#include <core/db/qmk_db.h>
#include <core/log/CNFLogAv.h>
#include <webui/WEnvironment.h>
#include <webui/WServer.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string MachineName() {
  // Zero-filled, and its last byte is withheld from gethostname, so even a truncated name stays
  // terminated.
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

// The names this server answers for: loopback, the machine's own name and the addresses it
// was told to listen on.
std::vector<std::string> ServerNames(const webui::WServer* server) {
  std::vector<std::string> names{"localhost", "127.0.0.1", "::1"};
  if (std::string machine = MachineName(); !machine.empty()) names.push_back(machine);
  if (!server) return names;
  for (const std::string& address : {server->configuration().httpAddress, server->configuration().httpsAddress})
    if (!address.empty() && address != "0.0.0.0" && address != "::") names.push_back(address);
  return names;
}

std::vector<int> ServerPorts(const webui::WServer* server) {
  std::vector<int> ports;
  if (!server) return ports;
  for (int port : {server->httpPort(), server->httpsPort()})
    if (port > 0) ports.push_back(port);
  return ports;
}

}  // namespace

bool qmk_link_host_allowed(const std::string& host, const std::vector<std::string>& names,
                           const std::vector<int>& ports) {
  std::string name = host;
  std::string port;
  // Brackets keep the colons of an IPv6 address apart from the port's: "[::1]:8080" gives "::1"
  // and "8080". A bare "::1" takes the other branch, splits at its first colon and is refused for
  // its empty name.
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return false;
    name = host.substr(1, close - 1);
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') return false;
      port = host.substr(close + 2);
    }
  } else if (const auto colon = host.find(':'); colon != std::string::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  if (name.empty()) return false;
  const std::string wanted = Lower(name);
  if (std::none_of(names.begin(), names.end(), [&](const std::string& known) { return Lower(known) == wanted; }))
    return false;
  if (port.empty()) return true;
  int number = 0;
  const auto result = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole text must be one number: "80a" stops early and an overflowing value sets an error,
  // so both are refused.
  if (result.ec != std::errc() || result.ptr != port.data() + port.size()) return false;
  return std::find(ports.begin(), ports.end(), number) != ports.end();
}

std::optional<std::string> qmk_mail_link_base(qmk_app& app) {
  CNFLogAv log("varn_qmv.exe", "qmk_mail_link_base");
  std::string base;
  qmk_db(app.client()).qmv_sys_get_param("qmv_mainurl", base, "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Tested after the slashes are stripped, so a parameter of "/" counts as empty too.
  if (!base.empty()) return base;
  const webui::WServer* server = webui::WServer::instance();
  const std::string& host = app.environment().hostName();
  if (!qmk_link_host_allowed(host, ServerNames(server), ServerPorts(server))) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "no link mailed: qmv_mainurl is empty and the request's host is not one this server answers for");
    return std::nullopt;
  }
  return app.environment().urlScheme() + "://" + host;
}
