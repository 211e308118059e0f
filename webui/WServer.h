#pragma once
// The web server, as Wt's WServer: built from Wt-like options and "wt_config.xml", with
// application entry points and global resources; start, stop (also from one of its own
// threads), waitForShutdown, and post to run a function on a session's strand.

#include "WException.h"
#include "web/ServerConfig.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webui {

class WApplication;
class WEnvironment;
class WResource;

enum class EntryPointType { Application };

class WServer {
 public:
  class Exception : public WException {
   public:
    using WException::WException;
  };
  using ApplicationCreator = std::function<std::unique_ptr<WApplication>(const WEnvironment&)>;

  WServer(int argc, char* argv[], const std::string& wtConfigurationFile = {});
  WServer(const std::string& applicationPath, const std::vector<std::string>& arguments,
          const std::string& wtConfigurationFile = {});
  ~WServer();
  WServer(const WServer&) = delete;
  WServer& operator=(const WServer&) = delete;

  static WServer* instance();

  void addEntryPoint(EntryPointType type, ApplicationCreator callback, const std::string& path = {},
                     const std::string& favicon = {});
  // The resource stays the caller's; it must outlive the server.
  void addResource(WResource* resource, const std::string& path);
  void addResource(const std::shared_ptr<WResource>& resource, const std::string& path);

  // False when already running; throws Exception when a port cannot be bound.
  bool start();
  // Ends every session and stops listening. From one of the server's own threads it
  // returns at once and the stop completes on a thread of its own.
  void stop();
  bool isRunning() const;
  // Blocks until SIGINT, SIGTERM or SIGQUIT arrives, or a server stops; returns the signal (0 for a stop).
  static int waitForShutdown();

  // Runs function on the session's strand; fallBackFunction runs instead when it is gone.
  void post(const std::string& sessionId, const std::function<void()>& function,
            const std::function<void()>& fallBackFunction = {});
  // The same after a delay, as Wt's schedule: the function is posted once the time is up.
  void schedule(std::chrono::milliseconds delay, const std::string& sessionId, const std::function<void()>& function,
                const std::function<void()>& fallBackFunction = {});

  int httpPort() const;
  int httpsPort() const;
  const ServerConfig& configuration() const;
  std::string docRoot() const;
  const std::string& appRoot() const { return applicationPath_; }

 private:
  class Impl;
  std::string applicationPath_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace webui
