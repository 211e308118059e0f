#pragma once
// Typed server settings: the Wt-like command-line options and our "wt_config.xml".
// Times are held as durations; the file gives them in seconds, sizes in kilobytes.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace webui {

struct ServerConfig {
  std::string httpAddress = "0.0.0.0";
  int httpPort = -1;  // -1: no plain listener
  std::string httpsAddress;
  int httpsPort = -1;  // -1: no TLS listener
  std::string sslCertificate;
  std::string sslPrivateKey;
  std::string sslCipherList;
  std::string docroot;
  std::string deployPath = "/";
  std::string configFile;
  int parentPort = -1;  // recorded only; no per-session processes are started
  int threads = 0;      // 0: the number of cores
  // Most worker threads that run the sessions' strands; the pool grows towards it only
  // while handlers keep its threads busy.
  std::size_t maxSessionThreads = 256;

  std::chrono::milliseconds sessionTimeout{600'000};
  std::chrono::milliseconds bootstrapTimeout{10'000};
  std::chrono::milliseconds eventWait{30'000};
  // How long a connection may send nothing while a request is under way before it is
  // closed; a body that keeps arriving is never cut, however long it takes.
  std::chrono::milliseconds readTimeout{30'000};
  // For tests only ("--test-event-delay", milliseconds): every event waits this long on its
  // page before it runs, as a slow or distant server answers, so that tests can check that
  // nothing a person types is lost while events are on their way.
  std::chrono::milliseconds testEventDelay{0};
  std::uint64_t maxRequestSize = 128ull * 1024 * 1024;  // uploads
  std::uint64_t maxFormDataSize = 5ull * 1024 * 1024;   // event bodies
  std::size_t maxSessions = 10'000;                     // confirmed pages
  // Pages not yet confirmed by their first event, counted apart from the confirmed ones.
  std::size_t maxUnconfirmedSessions = 10'000;
  std::size_t maxUnconfirmedPerAddress = 50;  // per client address (the forwarded one behind a trusted proxy)
  std::vector<std::string> trustedProxies;

  std::vector<std::string> unrecognised;  // options we do not know, kept for the log

  // Parses arguments after the program name ("--name=value" or "--name value").
  // Throws WException on a bad value or an unreadable configuration file.
  static ServerConfig fromArguments(const std::vector<std::string>& arguments, const std::string& defaultConfigFile);
  // Reads our "wt_config.xml" over the current values; a missing file keeps the defaults.
  void loadConfigFile(const std::string& path);
  // The deploy path with a leading and a trailing "/".
  std::string deployPrefix() const;
  bool isTrustedProxy(const std::string& address) const;
};

}  // namespace webui
