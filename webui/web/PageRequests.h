#pragma once
// The session routes below the deploy path: a page load creates a session and its
// application; an event runs on the page's strand and answers with update batches; a
// goodbye beacon quits the page. Identity and CSRF checks happen here, before any work
// is queued: browser key cookie, page token header, same origin.

#include "AdmissionControl.h"
#include "HttpHost.h"
#include "ServerConfig.h"
#include "SessionRegistry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace webui {

class Reaper;
class WApplication;
class WEnvironment;

class PageRequests {
 public:
  using ApplicationCreator = std::function<std::unique_ptr<WApplication>(const WEnvironment&)>;
  static constexpr const char* kBrowserCookie = "webui_b";
  static constexpr std::chrono::seconds kPushKeepAlive{20};

  // admission must outlive every session (their tickets point into it).
  PageRequests(const ServerConfig& config, AdmissionControl& admission, SessionRegistry& registry, Reaper& reaper,
               HttpHost& host);

  void addEntryPoint(const std::string& path, ApplicationCreator creator);
  // relativePath: the path below the deploy prefix. False when no route matches.
  bool handle(const std::string& relativePath, HttpRequest& request, const HttpHost::Responder& respond);
  // The routes of open pages (events, goodbyes, uploads, the push stream, private
  // resources): answered here whatever the docroot holds.
  static bool isSessionRoute(const std::string& relativePath);
  // GET or HEAD: the requests every readable path answers (HEAD without the body).
  static bool isRead(const HttpRequest& request);
  // True when a browser says it fetches an image, a script, a style sheet, a font or a
  // media track: such a request for a file the docroot does not hold is never a page.
  static bool isSubresource(const HttpRequest& request);
  // 405 with the methods the path takes.
  static HttpResponse methodNotAllowed(const std::string& allowed);
  // For the host, before an upload body is read: the refusal a foreign or unknown page gets,
  // or status 0.
  HttpResponse refuseUploadHead(const HttpRequest& head);
  // Runs work on a page's strand as one unit of session work; the fallback when it is gone.
  void post(const std::string& pageId, std::function<void()> work, std::function<void()> fallback);

 private:
  std::map<std::string, ApplicationCreator>::const_reverse_iterator entryPointOf(const std::string& relativePath) const;
  // Whether a path below the deploy prefix names a session route or a page.
  bool routeExists(const std::string& relativePath) const;
  // A page load of an entry point: its internal path from the URL or the "_" parameter.
  void loadEntry(const std::string& relativePath, const std::string& entry, const ApplicationCreator& creator,
                 const HttpRequest& request, const HttpHost::Responder& respond);
  void loadPage(const HttpRequest& request, const std::string& entryPath, const ApplicationCreator& creator,
                const std::string& internalPath, const HttpHost::Responder& respond);
  void handleEvent(const HttpRequest& request, const HttpHost::Responder& respond);
  void handleGoodbye(const HttpRequest& request, const HttpHost::Responder& respond);
  // Files for a WFileUpload (POST _up?w=<widget>, multipart): spooled here, handed over on the strand.
  void handleUpload(const HttpRequest& request, const HttpHost::Responder& respond);
  // Runs work on the page's strand; its changes (and any kept batches after ack) are the answer,
  // unless work puts a refusal in its second argument. work returns true when the page must
  // be drawn afresh.
  // An event runs at once on the calling (I/O) thread when the page is free (Where::HereWhenFree);
  // work that may take long whatever the page does, such as spooling an upload, always goes
  // to a worker (Where::Worker).
  using ReplyWork = std::function<bool(WApplication&, std::optional<HttpResponse>& refusal)>;
  enum class Where { HereWhenFree, Worker };
  void runForReply(const std::shared_ptr<Session>& session, const HttpHost::Responder& respond, std::uint64_t ack,
                   Where where, ReplyWork work);
  // The page's Server-Sent Events stream (GET _push?p=<page>): cookie and origin prove the browser.
  void openPush(const HttpRequest& request, const HttpHost::Responder& respond);
  void keepPushAlive(std::weak_ptr<BodyWriter> writer, const std::string& pageId);
  // A private resource (GET _res/<page>/<key>/<version>/<name>), only for the page's browser.
  void serveResource(const std::string& relativePath, const HttpRequest& request, const HttpHost::Responder& respond);
  // A resource that takes the session's lock: served as strand work, answered when it ran.
  void serveResourceOnStrand(const std::shared_ptr<Session>& session, const std::string& key,
                             const HttpRequest& request, const std::string& clientAddress,
                             const HttpHost::Responder& respond);
  // The page's session when the request carries the browser key that owns it; else the answer is given.
  std::shared_ptr<Session> ownedSession(const HttpRequest& request, const std::string& pageId, bool checkOrigin,
                                        const HttpHost::Responder& respond);
  // The page's session when the request may act on it; otherwise the answer is given.
  std::shared_ptr<Session> authorise(const HttpRequest& request, const std::string& pageId, const std::string& token,
                                     bool checkOrigin, const HttpHost::Responder& respond);
  bool sameOrigin(const HttpRequest& request) const;
  std::string browserCookie(const std::string& key, bool secure) const;
  static void afterWork(const std::shared_ptr<Session>& session);

  // The answer to a page load that admission refused.
  HttpResponse refusedPage(AdmissionControl::Refusal refusal) const;

  const ServerConfig& config_;
  AdmissionControl& admission_;
  SessionRegistry& registry_;
  Reaper& reaper_;
  HttpHost& host_;
  std::map<std::string, ApplicationCreator> entryPoints_;  // relative path -> factory
};

}  // namespace webui
