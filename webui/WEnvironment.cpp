/*
 * Copies what a request tells about the browser into members once, in the constructor, so the
 * getters never go back to the request. Client address, scheme and host may come from forwarding
 * headers, but only when the direct peer is a trusted proxy; otherwise they come from the
 * connection and the request's own Host header.
 */
#include "WEnvironment.h"

#include "web/Cookies.h"
#include "web/ServerConfig.h"

#include <cctype>
#include <sstream>

namespace webui {
namespace {

std::string trim(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  // Empty or blank text ends here; substr() would throw on a start of npos.
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(start, end - start + 1));
}

std::vector<std::string> splitList(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::istringstream in(text);
  // Blank items are dropped: "a, ,b" gives "a" and "b".
  for (std::string item; std::getline(in, item, separator);)
    if (std::string trimmed = trim(item); !trimmed.empty()) items.push_back(trimmed);
  return items;
}

// Walks X-Forwarded-For from the right, past the trusted proxies: the first address that
// is not one of them is the client. Only a trusted peer may speak for the client at all.
std::string clientAddressOf(const HttpRequest& request, const ServerConfig& config) {
  if (!config.isTrustedProxy(request.peerAddress)) return request.peerAddress;
  const std::string* forwarded = request.header("x-forwarded-for");
  if (!forwarded) return request.peerAddress;
  std::vector<std::string> hops = splitList(*forwarded, ',');
  // Each proxy appends the address it saw, so the right end is the most reliable. In "A, B, P"
  // with only P trusted the answer is B; A is merely what B claimed.
  for (auto it = hops.rbegin(); it != hops.rend(); ++it)
    if (!config.isTrustedProxy(*it)) return *it;
  // When every hop is trusted, the leftmost is the farthest known. A header without entries falls
  // back to the peer.
  return hops.empty() ? request.peerAddress : hops.front();
}

std::string firstLocale(const std::string& acceptLanguage) {
  std::vector<std::string> entries = splitList(acceptLanguage, ',');
  if (entries.empty()) return {};
  // Takes the first entry without comparing weights: "de-CH;q=0.9, en" gives "de-CH". With no
  // semicolon, find() returns npos and the whole entry is kept.
  return trim(entries.front().substr(0, entries.front().find(';')));
}

}  // namespace

WEnvironment::WEnvironment(const HttpRequest& request, const ServerConfig& config, std::string deploymentPath,
                           std::string internalPath)
    : headers_(request.headers),
      deploymentPath_(std::move(deploymentPath)),
      internalPath_(std::move(internalPath)),
      kitPath_(config.deployPrefix()),
      maxRequestSize_(static_cast<std::int64_t>(config.maxRequestSize)) {
  // A query that cannot be parsed counts as having no parameters.
  parameters_ = parseUrlEncoded(request.query).value_or(ParameterList());
  cookies_ = parseCookies(request.headerValue("cookie"));
  clientAddress_ = clientAddressOf(request, config);
  peerAddress_ = request.peerAddress;
  bool proxied = config.isTrustedProxy(request.peerAddress);
  std::string forwardedProto = proxied ? request.headerValue("x-forwarded-proto") : std::string();
  // Behind a proxy that ends TLS the connection itself is plain, so the forwarded scheme goes
  // first.
  urlScheme_ = !forwardedProto.empty() ? forwardedProto : request.secure ? "https" : "http";
  std::string forwardedHost = proxied ? request.headerValue("x-forwarded-host") : std::string();
  hostName_ = !forwardedHost.empty() ? forwardedHost : request.headerValue("host");
  locale_ = WLocale(firstLocale(request.headerValue("accept-language")));
  userAgent_ = request.headerValue("user-agent");
  referer_ = request.headerValue("referer");
}

// Gives the first of repeated parameters, or null when there is none; a parameter with an empty
// value still gives a pointer. It points into this object and must not outlive it.
const std::string* WEnvironment::getParameter(const std::string& name) const {
  for (const auto& [key, value] : parameters_)
    if (key == name) return &value;
  return nullptr;
}

std::vector<std::string> WEnvironment::getParameterValues(const std::string& name) const {
  // Keeps the order of the query: "id=1&id=2" gives "1", then "2".
  std::vector<std::string> values;
  for (const auto& [key, value] : parameters_)
    if (key == name) values.push_back(value);
  return values;
}

const std::string* WEnvironment::getCookie(const std::string& name) const {
  auto it = cookies_.find(name);
  return it == cookies_.end() ? nullptr : &it->second;
}

std::string WEnvironment::headerValue(const std::string& name) const {
  std::string lower = name;
  // The stored names are matched in lower case. The cast matters because tolower() is undefined
  // for negative char values. A missing header and an empty one both give an empty string.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [key, value] : headers_)
    if (key == lower) return value;
  return {};
}

std::map<std::string, std::string> WEnvironment::parseCookies(const std::string& header) { return cookiesOf(header); }

}  // namespace webui
