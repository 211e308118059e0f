/*
 * Builds the server's settings from the command line and then from an XML file read over them.
 * Each argument is looked up in a table whose setters parse the text and store it in the config.
 * Malformed or out-of-range numbers throw WException, whereas unknown options are only collected.
 * Proxy addresses are brought to one spelling as they are loaded, and isTrustedProxy() does the
 * same to the address it is asked about, so that plain string comparison suffices.
 */
#include "ServerConfig.h"

#include "WException.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>

namespace webui {
namespace {

// from_chars stops at the first character that is no digit, so the end check refuses "80x"; an
// empty value, a leading space or "+", and a number too large for int fail too. The range is 0 to
// maximum inclusive, so "-1" is refused even for a port.
int parseWhole(const std::string& name, const std::string& value, int maximum) {
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < 0 || number > maximum)
    throw WException("Invalid value for " + name + ": \"" + value + "\"");
  return number;
}

int parsePort(const std::string& name, const std::string& value) { return parseWhole(name, value, 65535); }

constexpr int kMaxThreads = 1024;
constexpr int kMaxTestEventDelayMs = 60'000;
constexpr int kMaxSessionThreads = 4096;

double parseNumber(const std::string& name, const std::string& value) {
  char* end = nullptr;
  double number = std::strtod(value.c_str(), &end);
  // *end catches trailing text such as "10s". The empty string needs its own test, since strtod
  // then stops at the terminator and returns 0; isfinite refuses "inf", "nan" and overflow such as
  // "1e999".
  if (value.empty() || *end != '\0' || !std::isfinite(number) || number < 0)
    throw WException("Invalid value for " + name + ": \"" + value + "\"");
  return number;
}

// Fractions count down to a millisecond: "1.5" gives 1500, and anything finer is cut off.
std::chrono::milliseconds parseSeconds(const std::string& name, const std::string& value) {
  return std::chrono::milliseconds(static_cast<long long>(parseNumber(name, value) * 1000.0));
}

std::uint64_t parseKilobytes(const std::string& name, const std::string& value) {
  return static_cast<std::uint64_t>(parseNumber(name, value) * 1024.0);
}

std::string canonicalAddress(const std::string& address) {
  boost::system::error_code error;
  auto parsed = boost::asio::ip::make_address(address, error);
  if (error) return address;
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6()).to_string();
  return parsed.to_string();
}

using OptionSetter = std::function<void(ServerConfig&, const std::string& name, const std::string& value)>;

struct Option {
  const char* name;
  OptionSetter set;
};

const std::vector<Option>& options() {
  static const std::vector<Option> table{
      {"--http-address", [](ServerConfig& c, const auto&, const auto& v) { c.httpAddress = v; }},
      {"--http-port", [](ServerConfig& c, const auto& n, const auto& v) { c.httpPort = parsePort(n, v); }},
      {"--https-address", [](ServerConfig& c, const auto&, const auto& v) { c.httpsAddress = v; }},
      {"--https-port", [](ServerConfig& c, const auto& n, const auto& v) { c.httpsPort = parsePort(n, v); }},
      {"--ssl-certificate", [](ServerConfig& c, const auto&, const auto& v) { c.sslCertificate = v; }},
      {"--ssl-private-key", [](ServerConfig& c, const auto&, const auto& v) { c.sslPrivateKey = v; }},
      {"--ssl-cipherlist", [](ServerConfig& c, const auto&, const auto& v) { c.sslCipherList = v; }},
      // Wt allows "folder;/path,/path" to list paths always served from the docroot.
      {"--docroot", [](ServerConfig& c, const auto&, const auto& v) { c.docroot = v.substr(0, v.find(';')); }},
      {"--deploy-path", [](ServerConfig& c, const auto&, const auto& v) { c.deployPath = v; }},
      {"--config", [](ServerConfig& c, const auto&, const auto& v) { c.configFile = v; }},
      {"--threads", [](ServerConfig& c, const auto& n, const auto& v) { c.threads = parseWhole(n, v, kMaxThreads); }},
      {"--parent-port", [](ServerConfig& c, const auto& n, const auto& v) { c.parentPort = parsePort(n, v); }},
      {"--test-event-delay",
       [](ServerConfig& c, const auto& n, const auto& v) {
         c.testEventDelay = std::chrono::milliseconds(parseWhole(n, v, kMaxTestEventDelayMs));
       }},
  };
  return table;
}

const Option* findOption(const std::string& name) {
  for (const auto& option : options())
    if (name == option.name) return &option;
  // The short forms share the long option's setter, while error messages still show the name as
  // typed.
  if (name == "-c") return findOption("--config");
  if (name == "-t") return findOption("--threads");
  return nullptr;
}

}  // namespace

ServerConfig ServerConfig::fromArguments(const std::vector<std::string>& arguments,
                                         const std::string& defaultConfigFile) {
  ServerConfig config;
  config.configFile = defaultConfigFile;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "--threads=4" splits at the first "=", so a value may contain more of them; without "=",
    // find gives npos and substr takes the whole argument.
    std::size_t eq = argument.find('=');
    std::string name = argument.substr(0, eq);
    const Option* option = findOption(name);
    if (!option) {
      config.unrecognised.push_back(argument);
      continue;
    }
    if (eq != std::string::npos) {
      option->set(config, name, argument.substr(eq + 1));
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken as the value even when it starts with "--"; the increment keeps
      // it from being read as an option too.
      option->set(config, name, arguments[++i]);
    } else {
      throw WException("Missing value for " + name);
    }
  }
  // Read after all arguments, so that --config may stand anywhere among them; a num-threads
  // element therefore replaces a --threads value.
  if (!config.configFile.empty()) config.loadConfigFile(config.configFile);
  return config;
}

void ServerConfig::loadConfigFile(const std::string& path) {
  // With an error code, exists() returns false instead of throwing, so a path that cannot be
  // examined counts as missing.
  std::error_code exists;
  if (!std::filesystem::exists(path, exists)) return;
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (!parsed) throw WException("Cannot read configuration file " + path + ": " + parsed.description());
  pugi::xml_node root = document.child("webui");
  if (!root) throw WException("Configuration file " + path + " has no <webui> element");

  auto text = [&](const char* name) { return std::string(root.child(name).text().get()); };
  auto has = [&](const char* name) { return static_cast<bool>(root.child(name)); };
  // An absent element leaves its setting as it was, but a numeric one that is present and empty
  // throws, because the parsers refuse empty text.
  if (has("session-timeout")) sessionTimeout = parseSeconds("session-timeout", text("session-timeout"));
  if (has("bootstrap-timeout")) bootstrapTimeout = parseSeconds("bootstrap-timeout", text("bootstrap-timeout"));
  if (has("event-wait")) eventWait = parseSeconds("event-wait", text("event-wait"));
  if (has("read-timeout")) readTimeout = parseSeconds("read-timeout", text("read-timeout"));
  if (has("max-request-size")) maxRequestSize = parseKilobytes("max-request-size", text("max-request-size"));
  if (has("max-formdata-size")) maxFormDataSize = parseKilobytes("max-formdata-size", text("max-formdata-size"));
  if (has("max-sessions")) maxSessions = static_cast<std::size_t>(parseNumber("max-sessions", text("max-sessions")));
  if (has("max-unconfirmed-sessions"))
    maxUnconfirmedSessions =
        static_cast<std::size_t>(parseNumber("max-unconfirmed-sessions", text("max-unconfirmed-sessions")));
  if (has("max-unconfirmed-per-address"))
    maxUnconfirmedPerAddress =
        static_cast<std::size_t>(parseNumber("max-unconfirmed-per-address", text("max-unconfirmed-per-address")));
  if (has("num-threads")) threads = parseWhole("num-threads", text("num-threads"), kMaxThreads);
  if (has("max-session-threads"))
    maxSessionThreads = parseWhole("max-session-threads", text("max-session-threads"), kMaxSessionThreads);
  if (pugi::xml_node proxies = root.child("trusted-proxies")) {
    // The element replaces the list as a whole; left empty, it leaves no proxy trusted.
    trustedProxies.clear();
    for (pugi::xml_node proxy : proxies.children("proxy"))
      trustedProxies.push_back(canonicalAddress(proxy.text().get()));
  }
}

std::string ServerConfig::deployPrefix() const {
  std::string prefix = deployPath;
  // An empty path becomes "/" here and needs no second slash below; "app" becomes "/app/".
  if (prefix.empty() || prefix.front() != '/') prefix.insert(prefix.begin(), '/');
  if (prefix.back() != '/') prefix += '/';
  return prefix;
}

bool ServerConfig::isTrustedProxy(const std::string& address) const {
  if (trustedProxies.empty()) return false;  // asked on every request: no address to read then
  std::string canonical = canonicalAddress(address);
  for (const auto& proxy : trustedProxies)
    if (proxy == canonical) return true;
  return false;
}

}  // namespace webui
