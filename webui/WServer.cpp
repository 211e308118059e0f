/*
 * Runs a web server that sorts requests between global resources, session routes, static files and
 * application pages. WServer forwards to Impl, which owns the HTTP host, the session registry and
 * the page handling; the host passes requests to handle(). A resource may be served on a thread of
 * its own, which Impl tracks and joins. stop() ends the sessions, waits a bounded time, then
 * closes the host, and moves to a helper thread when its caller is one it would wait for.
 * Process-wide state links a server's stop to waitForShutdown().
 */
#include "WServer.h"

#include "WEnvironment.h"
#include "WResource.h"
#include "web/HttpHost.h"
#include "web/PageRequests.h"
#include "web/Reaper.h"
#include "web/Session.h"
#include "web/SessionRegistry.h"
#include "web/StaticFiles.h"
#include "web/StrandPool.h"
#include "web/UrlEncoding.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace webui {
namespace {

// Points at the server built last. A destructor clears it only if it still points at that server,
// so an older one going away leaves a newer one in place.
std::atomic<WServer*> gInstance{nullptr};
// Set on the threads that serve one request of a resource served on its own thread.
thread_local bool tlsOnRequestThread = false;
// A signal handler may do very little, so it stores the number here and takes no lock;
// waitForShutdown() polls it.
volatile std::sig_atomic_t gSignal = 0;
std::mutex gShutdownMutex;
std::condition_variable gShutdown;
bool gStopped = false;

extern "C" void onShutdownSignal(int signal) { gSignal = signal; }

// One deadline for both waits in stopNow(): if the sessions take 4 seconds to go, the request
// threads get the 1 second left.
constexpr std::chrono::seconds kTeardownWait{5};

HttpHost::Options hostOptions(const ServerConfig& config, std::function<HttpResponse(const HttpRequest&)> refuseHead,
                              std::function<bool(const HttpRequest&)> resourceSpoolsBody) {
  HttpHost::Options options;
  options.httpAddress = config.httpAddress;
  options.httpPort = config.httpPort;
  options.httpsAddress = config.httpsAddress.empty() ? config.httpAddress : config.httpsAddress;
  options.httpsPort = config.httpsPort;
  options.certificateFile = config.sslCertificate;
  options.privateKeyFile = config.sslPrivateKey;
  options.cipherList = config.sslCipherList;
  // hardware_concurrency() may answer 0 when the count is unknown, hence the minimum of one
  // thread.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  options.threads = config.threads > 0 ? config.threads : std::max(1, cores);
  options.readTimeout = config.readTimeout;
  // Uploads go to disk as they arrive, never whole into memory.
  std::string upload = config.deployPrefix() + "_up";
  options.spoolsBody = [upload, resourceSpoolsBody](const HttpRequest& head) {
    return head.method == "POST" && (head.path == upload || resourceSpoolsBody(head));
  };
  options.spoolFolder = std::filesystem::temp_directory_path().string();
  // Only the page's own browser may send an upload body at all.
  options.refuseHead = std::move(refuseHead);
  return options;
}

AdmissionControl::Limits admissionLimits(const ServerConfig& config) {
  AdmissionControl::Limits limits;
  limits.confirmed = config.maxSessions;
  limits.unconfirmed = config.maxUnconfirmedSessions;
  limits.unconfirmedPerAddress = config.maxUnconfirmedPerAddress;
  return limits;
}

}  // namespace

// Members are destroyed in reverse order, so the request threads and resources go before the
// pages, the registry and the host. The callbacks given to host_ reach pages_ and resources_,
// which are constructed after it, so none may run before construction is done.
class WServer::Impl {
 public:
  explicit Impl(ServerConfig config)
      : config_(std::move(config)),
        admission_(admissionLimits(config_)),
        files_(config_.docroot),
        host_(
            hostOptions(
                config_, [this](const HttpRequest& head) { return refuseHead(head); },
                [this](const HttpRequest& head) { return resourceBodyLimit(head) > 0; }),
            [this](HttpRequest request, HttpHost::Responder respond) {
              handle(std::move(request), std::move(respond));
            },
            [this](const HttpRequest& head) { return bodyLimit(head); }),
        reaper_(registry_, [](const std::shared_ptr<Session>& session) { session->expire(); }),
        pages_(config_, admission_, registry_, reaper_, host_) {
    for (const auto& option : config_.unrecognised) std::cerr << "webui: option not used: " << option << "\n";
  }

  // Destroying a joinable std::thread ends the process, so the helper thread and the request
  // threads are joined before the members go.
  ~Impl() {
    stop();
    if (stopper_.joinable()) stopper_.join();
    joinRequestThreads();
  }

  // The state lock is held while the host starts, so of two concurrent calls one starts the server
  // and the other gets false. After a failure running_ stays false.
  bool start() {
    std::lock_guard lock(stateMutex_);
    if (running_) return false;
    try {
      host_.start();
    } catch (const std::exception& error) {
      host_.stop();
      throw Exception(error.what());
    }
    // The sessions' pool is the process'; the server's setting bounds its growth.
    StrandPool::shared().setMaxThreads(config_.maxSessionThreads);
    running_ = true;
    stopping_ = false;
    // Clears the mark of an earlier stop; otherwise waitForShutdown() would return at once after a
    // restart.
    std::lock_guard shutdownLock(gShutdownMutex);
    gStopped = false;
    return true;
  }

  // stopNow() waits for sessions and joins threads, so on an I/O thread, a strand or a request
  // thread it could end up waiting for itself. Such a caller hands it to stopper_; other threads
  // run it directly.
  void stop() {
    bool ownThread = host_.onIoThread() || Strand::current() != nullptr || tlsOnRequestThread;
    if (!ownThread) return stopNow();
    std::lock_guard lock(stateMutex_);
    if (!running_ || stopping_) return;
    stopping_ = true;
    // The helper of an earlier stop is still joinable, and assigning over a joinable std::thread
    // ends the process, so it is let go first.
    if (stopper_.joinable()) stopper_.detach();
    stopper_ = std::thread([this] { stopNow(); });
  }

  bool isRunning() const {
    std::lock_guard lock(stateMutex_);
    return running_;
  }

  // Judges a request by its head alone. Uploads are left to the pages; other requests get status
  // 0, which refuses nothing.
  HttpResponse refuseHead(const HttpRequest& head) {
    if (head.path == config_.deployPrefix() + "_up") return pages_.refuseUploadHead(head);
    HttpResponse go;
    go.status = 0;
    return go;
  }

  // The limit of a global resource that takes its body as a file; 0 for every other request.
  std::uint64_t resourceBodyLimit(const HttpRequest& head) const {
    auto resource = findResource(head.path);
    return resource ? resource->spooledBodyLimit() : 0;
  }

  std::uint64_t bodyLimit(const HttpRequest& head) const {
    if (std::uint64_t limit = resourceBodyLimit(head); limit > 0) return limit;
    std::string prefix = config_.deployPrefix();
    if (head.path == prefix + "_ev" || head.path == prefix + "_bye") return config_.maxFormDataSize;
    return config_.maxRequestSize;
  }

  // Order decides here: refusals first, then global resources by exact path, session routes,
  // docroot files and last the pages.
  void handle(HttpRequest request, HttpHost::Responder respond) {
    if (stopping_) return respond(HttpResponse::text(503, "Server is stopping"));
    // Parameters reach widgets, resources and databases as text: a query that does not
    // decode to UTF-8 is refused whole rather than handed on as broken bytes.
    if (!parseUrlEncoded(request.query)) return respond(HttpResponse::text(400, "Bad request"));
    // Resources are looked up before the prefix check, so one may be published outside the
    // deployment path.
    if (auto resource = findResource(request.path)) return serveResource(resource, std::move(request), respond);
    std::string prefix = config_.deployPrefix();
    // Accepts the deployment path without its final slash: with the prefix /app/, the path /app
    // has 4 characters, 4 + 1 equals 5, and a slash is added. /xyz gets one too but fails the
    // prefix test.
    std::string path = request.path + (request.path.size() + 1 == prefix.size() ? "/" : "");
    if (!path.starts_with(prefix)) return respond(HttpResponse::text(404, "Not found"));
    std::string relative = path.substr(prefix.size());
    // The session routes come before the docroot: an event never looks at the file system.
    if (PageRequests::isSessionRoute(relative) && pages_.handle(relative, request, respond)) return;
    if (auto file = files_.resolve(relative)) {
      if (!PageRequests::isRead(request)) return respond(PageRequests::methodNotAllowed("GET, HEAD"));
      return respond(files_.serve(*file, request));
    }
    // A file missing from a docroot folder must not start a page (nor take an admission place).
    if (files_.inFolder(relative)) return respond(HttpResponse::text(404, "Not found"));
    if (!pages_.handle(relative, request, respond)) respond(HttpResponse::text(404, "Not found"));
  }

  // The shared pointer is copied under the lock, so a resource the map co-owns survives being
  // replaced there while a request still uses it.
  std::shared_ptr<WResource> findResource(const std::string& path) const {
    std::lock_guard lock(resourceMutex_);
    auto it = resources_.find(path);
    return it == resources_.end() ? nullptr : it->second;
  }

  void serveResource(const std::shared_ptr<WResource>& resource, HttpRequest request,
                     const HttpHost::Responder& respond) {
    WEnvironment environment(request, config_, config_.deployPrefix(), "/");
    std::string client = environment.clientAddress();
    if (!resource->servedOnOwnThread()) return respond(resource->serve(request, client));
    // Held until the new thread is stored, so joinRequestThreads() can't take the list in between.
    // Ended threads are joined here, which keeps the list from growing with every request.
    std::lock_guard lock(requestThreadsMutex_);
    pruneRequestThreads();
    requestThreads_.emplace_back();
    RequestThread& thread = requestThreads_.back();
    thread.done = std::make_shared<std::atomic<bool>>(false);
    // The flag is set after respond() returns, so a true value means the answer was handed over.
    thread.thread = std::thread([resource, request = std::move(request), client, respond, done = thread.done] {
      tlsOnRequestThread = true;
      respond(resource->serve(request, client));
      *done = true;
    });
  }

  // Joins the request threads that have ended (lock held).
  void pruneRequestThreads() {
    for (auto it = requestThreads_.begin(); it != requestThreads_.end();) {
      if (!*it->done) {
        ++it;
        continue;
      }
      it->thread.join();
      it = requestThreads_.erase(it);
    }
  }

  bool requestThreadsRunning() {
    std::lock_guard lock(requestThreadsMutex_);
    for (const auto& each : requestThreads_)
      if (!*each.done) return true;
    return false;
  }

  void joinRequestThreads() {
    std::list<RequestThread> threads;
    {
      std::lock_guard lock(requestThreadsMutex_);
      threads.swap(requestThreads_);
    }
    for (auto& each : threads) each.thread.join();
  }

  // A path without a leading slash gets one: files becomes /files, and an empty path becomes /.
  // The resource learns its path before requests can find it in the map. Adding at a used path
  // replaces the resource there.
  void addResource(std::shared_ptr<WResource> resource, const std::string& path) {
    std::string absolute = path.empty() || path.front() != '/' ? "/" + path : path;
    resource->setGlobalPath(absolute);
    std::lock_guard lock(resourceMutex_);
    resources_[absolute] = std::move(resource);
  }

  // Declared so that the host outlives the sessions: a strand finishing late still
  // hands its answer to a live (if stopped) I/O context.
  ServerConfig config_;
  AdmissionControl admission_;  // before the host and the registry: sessions outlive neither
  StaticFiles files_;
  HttpHost host_;
  SessionRegistry registry_;
  Reaper reaper_;
  PageRequests pages_;

 private:
  // Sessions first (their teardown may still answer requests), then the listener.
  void stopNow() {
    {
      // With stopping_ set first, handle() answers new requests with 503 while the sessions are
      // being ended.
      std::lock_guard lock(stateMutex_);
      if (!running_) return;
      stopping_ = true;
    }
    for (const auto& session : registry_.all()) session->expire();
    auto until = std::chrono::steady_clock::now() + kTeardownWait;
    while (registry_.size() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A resource served on its own thread that is about to answer gets its answer out.
    while (requestThreadsRunning() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The host stops before the join, since a request still coming in could add a thread. Unlike
    // the waits above, the join has no deadline.
    host_.stop();
    joinRequestThreads();
    {
      // Cleared after the host has stopped, so until then start() returns false.
      std::lock_guard lock(stateMutex_);
      running_ = false;
    }
    {
      // Set under the mutex that waitForShutdown() checks it with, so the wake-up can't fall
      // between its check and its wait.
      std::lock_guard lock(gShutdownMutex);
      gStopped = true;
    }
    gShutdown.notify_all();
  }

  mutable std::mutex stateMutex_;
  bool running_ = false;
  // Atomic because handle() reads it without taking stateMutex_.
  std::atomic<bool> stopping_{false};
  std::thread stopper_;
  mutable std::mutex resourceMutex_;
  std::map<std::string, std::shared_ptr<WResource>> resources_;
  struct RequestThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex requestThreadsMutex_;
  std::list<RequestThread> requestThreads_;
};

namespace {

std::vector<std::string> argumentsOf(int argc, char* argv[]) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

ServerConfig parse(const std::vector<std::string>& arguments, const std::string& configFile) {
  try {
    return ServerConfig::fromArguments(arguments, configFile);
  } catch (const WException& error) {
    throw WServer::Exception(error.what());
  }
}

}  // namespace

WServer::WServer(int argc, char* argv[], const std::string& wtConfigurationFile)
    : WServer(argc > 0 ? argv[0] : "", argumentsOf(argc, argv), wtConfigurationFile) {}

WServer::WServer(const std::string& applicationPath, const std::vector<std::string>& arguments,
                 const std::string& wtConfigurationFile)
    : applicationPath_(applicationPath), impl_(std::make_unique<Impl>(parse(arguments, wtConfigurationFile))) {
  gInstance = this;
}

WServer::~WServer() {
  impl_.reset();
  WServer* self = this;
  gInstance.compare_exchange_strong(self, nullptr);
}

WServer* WServer::instance() { return gInstance; }

void WServer::addEntryPoint(EntryPointType, ApplicationCreator callback, const std::string& path, const std::string&) {
  impl_->pages_.addEntryPoint(path, std::move(callback));
}

// The empty deleter lets a resource owned by the caller share the map with owned ones.
void WServer::addResource(WResource* resource, const std::string& path) {
  impl_->addResource(std::shared_ptr<WResource>(resource, [](WResource*) {}), path);
}

void WServer::addResource(const std::shared_ptr<WResource>& resource, const std::string& path) {
  impl_->addResource(resource, path);
}

bool WServer::start() { return impl_->start(); }
void WServer::stop() { impl_->stop(); }
bool WServer::isRunning() const { return impl_->isRunning(); }

// Installs the handlers, waits, and puts the earlier ones back. If a server has already stopped,
// it returns without waiting.
int WServer::waitForShutdown() {
  struct sigaction action {};
  action.sa_handler = onShutdownSignal;
  sigemptyset(&action.sa_mask);
  const int signals[] = {SIGINT, SIGTERM, SIGQUIT};
  struct sigaction previous[3];
  // Cleared before the handlers go in, so a signal that arrives right after is not wiped out.
  gSignal = 0;
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &action, &previous[i]);
  {
    // The handler only sets a flag, so the wait looks at it every 50 ms.
    std::unique_lock lock(gShutdownMutex);
    while (gSignal == 0 && !gStopped) gShutdown.wait_for(lock, std::chrono::milliseconds(50));
  }
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous[i], nullptr);
  return gSignal;
}

void WServer::post(const std::string& sessionId, const std::function<void()>& function,
                   const std::function<void()>& fallBackFunction) {
  impl_->pages_.post(sessionId, function, fallBackFunction);
}

void WServer::schedule(std::chrono::milliseconds delay, const std::string& sessionId,
                       const std::function<void()>& function, const std::function<void()>& fallBackFunction) {
  // The session is looked up when the time is up, not now, so one that ends during the delay gets
  // the fallback.
  impl_->host_.runAfter(delay, [this, sessionId, function, fallBackFunction] {
    impl_->pages_.post(sessionId, function, fallBackFunction);
  });
}

int WServer::httpPort() const { return impl_->host_.httpPort(); }
int WServer::httpsPort() const { return impl_->host_.httpsPort(); }
const ServerConfig& WServer::configuration() const { return impl_->config_; }
std::string WServer::docRoot() const { return impl_->files_.docroot().string(); }

}  // namespace webui
