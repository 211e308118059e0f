/*
 * Prepares vmime for the mail code: the platform handler, the time limit for silent servers and
 * the check of server certificates. The timeout factory gives out handlers that each run their own
 * clock. The verifier is built from the system's roots, which are read from disk once and shared,
 * plus the certificates of an optional extra file read at each call.
 */
#include "VmimeSupport.h"

#include <vmime/platforms/posix/posixHandler.hpp>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// A server that stops answering ends the call after this long instead of holding the caller.
constexpr std::chrono::seconds kServerTimeout{30};
const char* const kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

using Certificates = std::vector<vmime::shared_ptr<vmime::security::cert::X509Certificate>>;

// The clock starts with the object and starts again whenever vmime calls resetTimeOut, so the
// limit is on silence and not on the length of a transfer. The steady clock is not moved by
// changes to the system time.
class MailTimeout : public vmime::net::timeoutHandler {
 public:
  bool isTimeOut() override { return std::chrono::steady_clock::now() - start_ > kServerTimeout; }
  void resetTimeOut() override { start_ = std::chrono::steady_clock::now(); }
  bool handleTimeOut() override { return false; }  // give up

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class MailTimeoutFactory : public vmime::net::timeoutHandlerFactory {
 public:
  vmime::shared_ptr<vmime::net::timeoutHandler> create() override { return vmime::make_shared<MailTimeout>(); }
};

// Every PEM certificate of a file (a bundle holds many).
Certificates ReadCertificates(const std::string& path) {
  Certificates certificates;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string bundle = text.str(), begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
  for (size_t start = bundle.find(begin); start != std::string::npos; start = bundle.find(begin, start + 1)) {
    size_t stop = bundle.find(end, start);
    // A block without its end marker is cut off, so reading stops with the certificates found so
    // far.
    if (stop == std::string::npos) break;
    // The length includes the end marker: with the block at 100 and its 25-character end marker at
    // 900, 825 characters are taken.
    std::string pem = bundle.substr(start, stop + end.size() - start);
    if (auto certificate = vmime::security::cert::X509Certificate::import(
            reinterpret_cast<const vmime::byte_t*>(pem.data()), pem.size()))
      certificates.push_back(certificate);
  }
  return certificates;
}

// The system's trusted roots, read once.
const Certificates& RootCertificates() {
  // A function-local static is initialized once even when several threads arrive together. A
  // changed bundle is seen only after a restart.
  static const Certificates roots = ReadCertificates(kCaBundle);
  return roots;
}

}  // namespace

void InitVmime() {
  static std::once_flag once;
  // May be called any number of times and from several threads; the handler is set by the first
  // call.
  std::call_once(once, [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

vmime::shared_ptr<vmime::net::timeoutHandlerFactory> MailTimeouts() { return vmime::make_shared<MailTimeoutFactory>(); }

vmime::shared_ptr<vmime::security::cert::certificateVerifier> MailCertificateVerifier(const std::string& ca_file) {
  auto verifier = vmime::make_shared<vmime::security::cert::defaultCertificateVerifier>();
  // A copy on purpose: the extra certificates added below must not stay in the shared list for
  // later verifiers.
  Certificates roots = RootCertificates();
  if (!ca_file.empty()) {
    Certificates extra = ReadCertificates(ca_file);
    roots.insert(roots.end(), extra.begin(), extra.end());
  }
  verifier->setX509RootCAs(roots);
  return verifier;
}
