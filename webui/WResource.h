#pragma once
// Something served at a URL, as Wt's WResource. A resource made in a session is private:
// its URL holds the page and a random key and is served only to that page's browser; a
// resource added to the server at a path is global. setChanged() bumps the version in
// the URL, so caches fetch it again. handleRequest runs on an HTTP thread, never on the
// session's strand, so it must be thread-safe (unless the resource takes the session's
// lock); a subclass' destructor calls beingDeleted() first, which waits for the requests
// still running.

#include "Http/Request.h"
#include "Http/Response.h"
#include "Signal.h"
#include "WObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace webui {

class ResourceRegistry;

enum class ContentDisposition { None, Attachment, Inline };

class WResource : public WObject {
 public:
  WResource();
  ~WResource() override;

  virtual void handleRequest(const Http::Request& request, Http::Response& response) = 0;

  // The private URL with the current version, or the global path.
  std::string url() const;
  void setChanged();
  Signal<>& dataChanged() { return dataChanged_; }
  unsigned version() const { return version_; }
  // Old versions are refused (404) once the resource changed.
  void setInvalidAfterChanged(bool enabled) { invalidAfterChanged_ = enabled; }
  bool invalidAfterChanged() const { return invalidAfterChanged_; }
  void suggestFileName(const std::string& name, ContentDisposition disposition = ContentDisposition::Attachment);
  // A global resource whose requests may wait a long time (the scanning client answers a
  // scan after its pages are uploaded) runs each request on a thread of its own, so the
  // HTTP threads stay free for the requests that come meanwhile. The server joins those
  // threads when it stops.
  void setServedOnOwnThread(bool enabled) { servedOnOwnThread_ = enabled; }
  bool servedOnOwnThread() const { return servedOnOwnThread_; }
  // A private resource whose handler reads the page's widgets runs handleRequest on the
  // session's strand, queued like an event, and is answered when it ran (503 when the page
  // stays busy longer than an event may wait). A body source it sets is pulled afterwards on
  // the I/O thread: it must hold what it needs and never touch the session.
  void setTakesSessionLock(bool enabled) { takesSessionLock_ = enabled; }
  bool takesSessionLock() const { return takesSessionLock_; }
  // A global resource that takes large POST bodies: the host streams each body to a
  // temporary file (mode 0600, gone after the request) instead of memory, refuses one over
  // maximumSize bytes from its head alone (413, before any byte is read), and the handler
  // reads it through Http::Request::in(). dataReceived(bytes, total) reports it before the
  // handler runs. 0 turns it off.
  void setSpooledBodyLimit(std::uint64_t maximumSize) { spooledBodyLimit_ = maximumSize; }
  std::uint64_t spooledBodyLimit() const { return spooledBodyLimit_; }
  Signal<std::uint64_t, std::uint64_t>& dataReceived() { return dataReceived_; }
  std::string suggestedFileName() const;

  // Kit side: runs the request with the headers the resource asks for.
  HttpResponse serve(const HttpRequest& request, const std::string& clientAddress);
  void setGlobalPath(const std::string& path);
  // The Content-Disposition value for a file name: quoted ASCII form and UTF-8 form.
  static std::string dispositionHeader(const std::string& name, ContentDisposition disposition);

 protected:
  // Unregisters and waits for running requests; call it first in a subclass' destructor.
  void beingDeleted();

 private:
  std::weak_ptr<ResourceRegistry> registry_;
  std::string key_;
  std::string urlBase_;  // "P/_res/<page>/<key>/"
  std::string globalPath_;
  std::atomic<unsigned> version_{0};
  std::atomic<bool> invalidAfterChanged_{false};
  std::atomic<bool> servedOnOwnThread_{false};
  std::atomic<bool> takesSessionLock_{false};
  std::atomic<std::uint64_t> spooledBodyLimit_{0};
  Signal<std::uint64_t, std::uint64_t> dataReceived_;
  mutable std::mutex nameMutex_;
  std::string fileName_;
  ContentDisposition disposition_ = ContentDisposition::None;
  Signal<> dataChanged_;
};

}  // namespace webui
