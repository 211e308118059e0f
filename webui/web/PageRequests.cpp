/*
 * Routes the requests of pages and runs their work on the sessions. handle() sends the fixed
 * underscore routes to their handlers and treats other reads as a page load, which admits the
 * address, registers a new session and draws its page. Requests for an existing page first pass
 * authorise() or ownedSession(), which answer refusals themselves. Events and uploads then share
 * runForReply(), where the page's work and a busy timer compete for one PendingReply. A session
 * can end between the check and its work, so queued work tests application() again and a refused
 * post is answered by the caller.
 */
#include "PageRequests.h"

#include "Cookies.h"
#include "EventDispatcher.h"
#include "MultipartParser.h"
#include "RandomToken.h"
#include "Reaper.h"
#include "Renderer.h"
#include "ResourceRegistry.h"
#include "Session.h"
#include "WApplication.h"
#include "WEnvironment.h"
#include "WFileUpload.h"
#include "WResource.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace webui {
namespace {

// The answer of one request, given once: by the strand, or by the busy timer first.
class PendingReply {
 public:
  explicit PendingReply(HttpHost::Responder respond) : respond_(std::move(respond)) {}
  // The responder is moved out under the lock, so of two threads answering at once the second
  // finds nothing and its response is dropped. Both callbacks are called after the lock is
  // released, which lets them run code of their own without holding up isAnswered().
  void answer(HttpResponse response) {
    HttpHost::Responder respond;
    std::function<void()> cancel;
    {
      std::lock_guard lock(mutex_);
      respond = std::exchange(respond_, nullptr);
      cancel = std::exchange(cancelBusy_, nullptr);
    }
    // The busy timer holds the connection: let it go as soon as the answer is given.
    if (cancel) cancel();
    if (respond) respond(std::move(response));
  }
  bool isAnswered() {
    std::lock_guard lock(mutex_);
    return !respond_;
  }
  // The timer is started after the work was queued, so the answer may already be given when its
  // cancel function arrives here; it is then cancelled at once, as no later answer() would do it.
  void setBusyTimer(std::function<void()> cancel) {
    std::lock_guard lock(mutex_);
    if (respond_)
      cancelBusy_ = std::move(cancel);
    else if (cancel)
      cancel();
  }

 private:
  std::mutex mutex_;
  HttpHost::Responder respond_;
  std::function<void()> cancelBusy_;
};

HttpResponse noStore(int status) {
  HttpResponse response;
  response.status = status;
  response.set("Cache-Control", "no-store");
  return response;
}

HttpResponse htmlAnswer(std::string body) {
  HttpResponse response = noStore(200);
  response.set("Content-Type", "text/html; charset=utf-8");
  response.body = std::move(body);
  return response;
}

HttpResponse plainAnswer(int status, const std::string& text) {
  HttpResponse response = HttpResponse::text(status, text);
  response.set("Cache-Control", "no-store");
  return response;
}

HttpResponse tooManySessions() {
  HttpResponse response = plainAnswer(503, "Too many sessions");
  response.set("Retry-After", "60");
  return response;
}

HttpResponse pageGone() {
  HttpResponse response = plainAnswer(410, "This page has expired");
  response.set("HX-Refresh", "true");
  return response;
}

// The whole text has to be a number that fits: 12 gives 12, while 12x, -1, an empty or missing
// header and a value past 64 bits give nullopt.
std::optional<std::uint64_t> parseAck(const std::string* text) {
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

const std::string* findParameter(const ParameterList& parameters, std::string_view name) {
  for (const auto& [key, value] : parameters)
    if (key == name) return &value;
  return nullptr;
}

std::optional<std::string> browserKeyOf(const HttpRequest& request) {
  const std::string* header = request.header("cookie");
  return header ? findCookie(*header, PageRequests::kBrowserCookie) : std::nullopt;
}

void addCookies(HttpResponse& response, const std::vector<std::string>& cookies) {
  for (const auto& cookie : cookies) response.set("Set-Cookie", cookie);
}

}  // namespace

PageRequests::PageRequests(const ServerConfig& config, AdmissionControl& admission, SessionRegistry& registry,
                           Reaper& reaper, HttpHost& host)
    : config_(config), admission_(admission), registry_(registry), reaper_(reaper), host_(host) {}

// Leading slashes go because lookups use relative paths: /admin is stored as admin and / as the
// empty entry, which matches every path. A path added twice keeps the later creator.
void PageRequests::addEntryPoint(const std::string& path, ApplicationCreator creator) {
  std::string relative = path;
  while (!relative.empty() && relative.front() == '/') relative.erase(relative.begin());
  entryPoints_[relative] = std::move(creator);
}

bool PageRequests::isSessionRoute(const std::string& relativePath) {
  return relativePath == "_ev" || relativePath == "_bye" || relativePath == "_up" || relativePath == "_push" ||
         relativePath.starts_with("_res/");
}

bool PageRequests::isRead(const HttpRequest& request) { return request.method == "GET" || request.method == "HEAD"; }

bool PageRequests::isSubresource(const HttpRequest& request) {
  static const std::set<std::string> kinds = {"image", "script", "style", "font", "audio", "video", "track"};
  const std::string* destination = request.header("sec-fetch-dest");
  return destination && kinds.count(*destination) > 0;
}

HttpResponse PageRequests::methodNotAllowed(const std::string& allowed) {
  HttpResponse response = plainAnswer(405, "Method not allowed");
  response.set("Allow", allowed);
  return response;
}

// Returns false without having called respond, leaving the answer to the caller; on true the
// answer has been given or will be. The fixed routes are tested before the entry points, so an
// entry point cannot take over their names.
bool PageRequests::handle(const std::string& relativePath, HttpRequest& request, const HttpHost::Responder& respond) {
  if (relativePath == "_ev" || relativePath == "_bye" || relativePath == "_up") {
    if (request.method != "POST")
      respond(methodNotAllowed("POST"));
    else if (relativePath == "_ev")
      handleEvent(request, respond);
    else if (relativePath == "_up")
      handleUpload(request, respond);
    else
      handleGoodbye(request, respond);
    return true;
  }
  if (!isRead(request)) {
    if (!routeExists(relativePath)) return false;
    respond(methodNotAllowed("GET, HEAD"));
    return true;
  }
  if (relativePath == "_push") {
    openPush(request, respond);
    return true;
  }
  if (relativePath.starts_with("_res/")) {
    serveResource(relativePath, request, respond);
    return true;
  }
  auto entry = entryPointOf(relativePath);
  if (entry == entryPoints_.rend()) return false;
  // A missing icon would otherwise start a page of its own, and enough of them would use up
  // the pages its address may open.
  if (isSubresource(request)) return false;
  loadEntry(relativePath, entry->first, entry->second, request, respond);
  return true;
}

void PageRequests::loadEntry(const std::string& relativePath, const std::string& entry,
                             const ApplicationCreator& creator, const HttpRequest& request,
                             const HttpHost::Responder& respond) {
  std::string internalPath = relativePath.substr(entry.size());
  // With entry admin, admin/users leaves /users; with the empty entry, users/3 has no slash in
  // front and gets one. A _ parameter in the query replaces the result.
  if (internalPath.empty() || internalPath.front() != '/') internalPath.insert(internalPath.begin(), '/');
  if (auto query = parseUrlEncoded(request.query); query)
    if (const std::string* path = findParameter(*query, "_")) internalPath = *path;
  loadPage(request, entry, creator, internalPath, respond);
}

// Entries that match one path are prefixes of each other, and a sorted map puts the shorter first,
// so walking backwards meets the longest first. For app/admin/x the entry app/admin is found
// before app; the slash in the test keeps app from matching apple.
std::map<std::string, PageRequests::ApplicationCreator>::const_reverse_iterator PageRequests::entryPointOf(
    const std::string& relativePath) const {
  // The longest entry path that is a whole-segment prefix of the request path.
  for (auto it = entryPoints_.rbegin(); it != entryPoints_.rend(); ++it) {
    const std::string& entry = it->first;
    if (entry.empty() || relativePath == entry || relativePath.starts_with(entry + "/")) return it;
  }
  return entryPoints_.rend();
}

// Has to name the same read routes as handle(), or a wrong method on a new route would be reported
// as not handled instead of 405.
bool PageRequests::routeExists(const std::string& relativePath) const {
  return relativePath == "_push" || relativePath.starts_with("_res/") ||
         entryPointOf(relativePath) != entryPoints_.rend();
}

std::string PageRequests::browserCookie(const std::string& key, bool secure) const {
  return std::string(kBrowserCookie) + "=" + key + "; Path=" + config_.deployPrefix() + "; HttpOnly; SameSite=Lax" +
         (secure ? "; Secure" : "");
}

// Refusal comes first, before a session costs anything. The admission ticket moves into the
// session, which is in the registry before its application is built, with bootstrapTimeout as its
// deadline until the browser's first event or upload confirms the page.
void PageRequests::loadPage(const HttpRequest& request, const std::string& entryPath, const ApplicationCreator& creator,
                            const std::string& internalPath, const HttpHost::Responder& respond) {
  std::string deployPath = config_.deployPrefix() + entryPath;
  WEnvironment environment(request, config_, deployPath, internalPath);
  AdmissionControl::Admission admission = admission_.admit(environment.clientAddress());
  if (!admission.ticket) return respond(refusedPage(admission.refusal));
  std::optional<std::string> existing = browserKeyOf(request);
  bool knownBrowser = existing && isTokenText(*existing);
  std::string browserKey = knownBrowser ? *existing : randomToken();

  std::shared_ptr<Session> session;
  try {
    session = std::make_shared<Session>(browserKey);
  } catch (const std::exception& error) {
    // Out of threads or memory: refuse this page, keep serving the others.
    std::cerr << "webui: cannot start a session: " << error.what() << "\n";
    return respond(tooManySessions());
  }
  session->setAdmission(std::move(admission.ticket));
  SessionRegistry* registry = &registry_;
  // Captures the registry and not this object; the registry has to outlive every session that may
  // call back.
  session->onDead([registry](Session& dead) { registry->erase(dead.pageId()); });
  registry_.insert(session, SessionRegistry::Clock::now() + config_.bootstrapTimeout);
  reaper_.wake();

  // A HEAD learns what a page load would answer, its length included (the host drops the
  // body); its page is drawn once and ends at once, and no cookie is set for it.
  bool headOnly = request.method == "HEAD";
  std::string setBrowser =
      knownBrowser || headOnly ? std::string() : browserCookie(browserKey, environment.urlScheme() == "https");
  // The new page is free: it is built on this I/O thread, as a free page's event is served.
  bool posted = session->runOrPost([session, environment, creator, setBrowser, headOnly, respond] {
    try {
      session->construct([&] { return creator(environment); });
    } catch (const std::exception& error) {
      std::cerr << "webui: the application could not be created: " << error.what() << "\n";
      session->expire();
      return respond(plainAnswer(500, "Internal error"));
    }
    WApplication* app = session->application();
    if (!app) {
      session->expire();
      return respond(plainAnswer(500, "Internal error"));
    }
    HttpResponse response;
    if (!app->redirectUrl().empty()) {
      response = noStore(302);
      response.set("Location", app->redirectUrl());
      session->expire();
    } else {
      response = htmlAnswer(Renderer::page(*app, session->pageId(), session->token()));
    }
    if (!setBrowser.empty()) response.set("Set-Cookie", setBrowser);
    if (headOnly) {
      session->expire();
      return respond(std::move(response));
    }
    addCookies(response, app->takeSetCookies());
    respond(std::move(response));
    afterWork(session);
  });
  if (!posted) respond(plainAnswer(503, "Server is stopping"));
}

HttpResponse PageRequests::refusedPage(AdmissionControl::Refusal refusal) const {
  if (refusal != AdmissionControl::Refusal::AddressOverLimit) return tooManySessions();
  // The address may try again once its oldest unconfirmed page has gone.
  auto seconds = std::chrono::ceil<std::chrono::seconds>(config_.bootstrapTimeout).count();
  HttpResponse response = plainAnswer(503, "Too many pages from this address");
  // Rounded up to whole seconds and at least 1: 1500 ms gives 2, and a zero time-out still gives
  // 1.
  response.set("Retry-After", std::to_string(std::max<long long>(1, seconds)));
  return response;
}

// The origin is rebuilt as the browser sees it and compared as exact text, port included: with
// Host web:8080 an origin for web without the port fails. Without an Origin header Sec-Fetch-Site
// decides, and a request with neither passes, leaving the decision to the callers' other checks.
bool PageRequests::sameOrigin(const HttpRequest& request) const {
  const std::string* origin = request.header("origin");
  if (!origin) {
    const std::string* site = request.header("sec-fetch-site");
    return !site || *site == "same-origin";
  }
  // The forwarded headers count only when the peer is a configured proxy, since any client can
  // send them; an empty one falls back to what the connection itself shows.
  bool proxied = config_.isTrustedProxy(request.peerAddress);
  std::string scheme = proxied ? request.headerValue("x-forwarded-proto") : std::string();
  if (scheme.empty()) scheme = request.secure ? "https" : "http";
  std::string host = proxied ? request.headerValue("x-forwarded-host") : std::string();
  if (host.empty()) host = request.headerValue("host");
  return *origin == scheme + "://" + host;
}

// Answers refusals itself, so a caller just returns on null: 400 for a malformed id, 410 for a
// page that is gone and 403 when the cookie, token or origin does not fit. The id is tested before
// it is looked up or logged.
std::shared_ptr<Session> PageRequests::authorise(const HttpRequest& request, const std::string& pageId,
                                                 const std::string& token, bool checkOrigin,
                                                 const HttpHost::Responder& respond) {
  if (!isTokenText(pageId)) {
    respond(plainAnswer(400, "Bad request"));
    return nullptr;
  }
  std::shared_ptr<Session> session = registry_.find(pageId);
  if (!session || session->state() == Session::State::Dying || session->state() == Session::State::Dead) {
    respond(pageGone());
    return nullptr;
  }
  std::optional<std::string> key = browserKeyOf(request);
  bool allowed = key && session->ownedBy(*key) && session->tokenMatches(token) && (!checkOrigin || sameOrigin(request));
  if (!allowed) {
    std::cerr << "webui: secure: refused a request for page " << pageId << " from " << request.peerAddress << "\n";
    respond(plainAnswer(403, "Forbidden"));
    return nullptr;
  }
  return session;
}

void PageRequests::handleEvent(const HttpRequest& request, const HttpHost::Responder& respond) {
  auto session =
      authorise(request, request.headerValue("x-webui-page"), request.headerValue("x-webui-token"), true, respond);
  if (!session) return;
  std::optional<std::uint64_t> ack = parseAck(request.header("x-webui-ack"));
  std::optional<ParameterList> parameters;
  if (request.headerValue("content-type").starts_with("application/x-www-form-urlencoded"))
    parameters = parseUrlEncoded(request.body);
  const std::string* signal = parameters ? findParameter(*parameters, "_s") : nullptr;
  // An event needs the acknowledged number and a signal, and a widget id in _w too unless
  // EventDispatcher counts the signal as special.
  bool wellFormed = ack && signal && (EventDispatcher::isSpecialSignal(*signal) || findParameter(*parameters, "_w"));
  if (!wellFormed) return respond(plainAnswer(400, "Bad request"));

  // Moving the parameters ends the use of signal, which points into them; nothing after this may
  // read it.
  runForReply(session, respond, *ack, Where::HereWhenFree,
              [ack = *ack, parameters = std::move(*parameters), delay = config_.testEventDelay](
                  WApplication& app, std::optional<HttpResponse>&) {
                if (delay.count() > 0) std::this_thread::sleep_for(delay);
                return EventDispatcher::process(app, parameters, ack);
              });
}

// Runs work on the session and answers with the batches after ack. The first such request confirms
// the page, and each one moves its deadline to sessionTimeout from now. work returns true to ask
// for a full redraw.
void PageRequests::runForReply(const std::shared_ptr<Session>& session, const HttpHost::Responder& respond,
                               std::uint64_t ack, Where where, ReplyWork work) {
  session->confirm();
  registry_.touch(session->pageId(), SessionRegistry::Clock::now() + config_.sessionTimeout);
  auto reply = std::make_shared<PendingReply>(respond);
  auto item = [session, reply, ack, work = std::move(work)] {
    WApplication* app = session->application();
    if (!app) return reply->answer(pageGone());
    // Answered at the end of this work, or earlier by exec() and processEvents(); a refused
    // request leaves its changes for the next answer.
    auto refusal = std::make_shared<std::optional<HttpResponse>>();
    // The lambda reads refusal only when it fires, which is why it is shared and can be filled in
    // by work later. Batches stay in the outbox after an answer, so one that lost to the busy
    // timer can still go out with a following request.
    app->setPendingReply([app, reply, ack, refusal] {
      if (*refusal) return reply->answer(std::move(**refusal));
      HttpResponse response = htmlAnswer(app->outbox().after(ack));
      addCookies(response, app->takeSetCookies());
      reply->answer(std::move(response));
    });
    bool reset = work(*app, *refusal);
    if (reset) app->flush(true);
    app->finishWork();
    afterWork(session);
  };
  bool posted = where == Where::HereWhenFree ? session->runOrPost(std::move(item)) : session->post(std::move(item));
  if (!posted) return reply->answer(pageGone());
  if (reply->isAnswered()) return;
  // A handler that does not finish in time: the glue shows it is busy and asks again.
  std::weak_ptr<PendingReply> waiting = reply;
  reply->setBusyTimer(host_.runAfter(config_.eventWait, [waiting] {
    HttpResponse busy = noStore(204);
    busy.set("X-Webui-Busy", "1");
    if (auto pending = waiting.lock()) pending->answer(std::move(busy));
  }));
}

// Runs the same checks as handleUpload() on the head alone, with a responder that stores the
// refusal instead of sending it; authorise() calls it before returning, so the reference to the
// local stays valid. Status 0 lets the request go on, which other methods get too because handle()
// answers them.
HttpResponse PageRequests::refuseUploadHead(const HttpRequest& head) {
  HttpResponse refusal;
  refusal.status = 0;
  if (head.method != "POST") return refusal;
  authorise(head, head.headerValue("x-webui-page"), head.headerValue("x-webui-token"), true,
            [&refusal](HttpResponse response) { refusal = std::move(response); });
  return refusal;
}

void PageRequests::handleUpload(const HttpRequest& request, const HttpHost::Responder& respond) {
  auto session =
      authorise(request, request.headerValue("x-webui-page"), request.headerValue("x-webui-token"), true, respond);
  if (!session) return;
  std::optional<std::uint64_t> ack = parseAck(request.header("x-webui-ack"));
  ParameterList query = parseUrlEncoded(request.query).value_or(ParameterList());
  const std::string* widgetId = findParameter(query, "w");
  if (!ack || !widgetId) return respond(plainAnswer(400, "Bad request"));
  // Holding the shared pointer in the work keeps the temporary file until the strand has read it;
  // the request itself may be gone by then.
  auto body = request.bodyFile;
  std::string inMemory = body ? std::string() : request.body;
  std::string type = request.headerValue("content-type");
  // Spooling runs on the page's strand: a large upload delays its own page, never an I/O thread.
  runForReply(
      session, respond, *ack, Where::Worker,
      [ack = *ack, id = *widgetId, body, inMemory, type](WApplication& app, std::optional<HttpResponse>& refusal) {
        bool reset = !app.outbox().acknowledge(ack);
        app.runWork([&] {
          // A widget gone, hidden, disabled or under a modal dialog takes nothing.
          auto* upload = dynamic_cast<WFileUpload*>(app.findWidget(id));
          if (!upload || !upload->isExposed()) return;
          std::optional<std::vector<Http::UploadedFile>> files;
          MultipartParser::Refusal why = MultipartParser::Refusal::Malformed;
          std::filesystem::path folder = std::filesystem::temp_directory_path();
          try {
            files = body ? MultipartParser::parseFile(body->path, type, folder, &why)
                         : MultipartParser::parse(inMemory, type, folder, &why);
          } catch (const std::exception& error) {
            std::cerr << "webui: an upload could not be spooled: " << error.what() << "\n";
          }
          // Names that are not text never reach the widget: the request is refused.
          if (!files && why == MultipartParser::Refusal::NotUtf8) {
            refusal = plainAnswer(400, "Bad request");
            return;
          }
          if (!files) std::cerr << "webui: a malformed upload for " << id << " was dropped\n";
          // A body that could not be parsed or spooled still ends in receiveFiles(), with an empty
          // list, so the widget is told in those cases too.
          upload->receiveFiles(files ? std::move(*files) : std::vector<Http::UploadedFile>());
        });
        return reset;
      });
}

void PageRequests::handleGoodbye(const HttpRequest& request, const HttpHost::Responder& respond) {
  // A beacon cannot set headers: page and token come in the body.
  ParameterList parameters = parseUrlEncoded(request.body).value_or(ParameterList());
  const std::string* page = findParameter(parameters, "page");
  const std::string* token = findParameter(parameters, "token");
  auto session = authorise(request, page ? *page : std::string(), token ? *token : std::string(), true, respond);
  if (!session) return;
  session->expire();
  respond(noStore(204));
}

// For requests a browser makes by URL alone, such as EventSource, which cannot carry the token
// header: the browser cookie has to show ownership. A malformed, unknown or ending page gets the
// same 404, since a 410 with HX-Refresh is of use to htmx only.
std::shared_ptr<Session> PageRequests::ownedSession(const HttpRequest& request, const std::string& pageId,
                                                    bool checkOrigin, const HttpHost::Responder& respond) {
  std::shared_ptr<Session> session = isTokenText(pageId) ? registry_.find(pageId) : nullptr;
  if (!session || session->isEnding()) {
    respond(plainAnswer(404, "Not found"));
    return nullptr;
  }
  std::optional<std::string> key = browserKeyOf(request);
  if (!key || !session->ownedBy(*key) || (checkOrigin && !sameOrigin(request))) {
    std::cerr << "webui: secure: refused a request for page " << pageId << " from " << request.peerAddress << "\n";
    respond(plainAnswer(403, "Forbidden"));
    return nullptr;
  }
  return session;
}

void PageRequests::openPush(const HttpRequest& request, const HttpHost::Responder& respond) {
  ParameterList query = parseUrlEncoded(request.query).value_or(ParameterList());
  const std::string* page = findParameter(query, "p");
  auto session = ownedSession(request, page ? *page : std::string(), true, respond);
  if (!session) return;
  // 204 tells the browser's EventSource to stop reconnecting.
  if (!session->pushWanted()) return respond(noStore(204));
  // EventSource sends this header when it reconnects, with the id of the last event it got; a
  // first connection has none and passes nullopt.
  std::optional<std::uint64_t> lastEventId = parseAck(request.header("last-event-id"));
  HttpResponse response = noStore(200);
  response.set("Content-Type", "text/event-stream");
  response.set("X-Accel-Buffering", "no");
  // Called once the head is out. The stream's first bytes go out from here, while the application
  // is touched only on the session's strand; if that work is refused or finds no application, the
  // writer is closed so the browser does not wait on a silent stream.
  response.streamOpened = [this, session, lastEventId](std::shared_ptr<BodyWriter> writer) {
    writer->write(": open\n\n");
    keepPushAlive(writer, session->pageId());
    bool posted = session->post([session, writer, lastEventId] {
      WApplication* app = session->application();
      if (!app) return writer->close();
      app->runWork([&] { app->attachPush(writer, lastEventId); });
    });
    if (!posted) writer->close();
  };
  respond(std::move(response));
}

// A comment every 20 s keeps proxies from closing the stream, finds dead peers and keeps the page alive.
void PageRequests::keepPushAlive(std::weak_ptr<BodyWriter> writer, const std::string& pageId) {
  // Each tick starts the next one, and the chain ends at the first failed write or closed writer.
  // The deadline moves only after a write succeeded, so a lost peer stops extending the life of
  // its page. The weak pointer keeps the timer from holding the stream open.
  host_.runAfter(kPushKeepAlive, [this, writer, pageId] {
    auto open = writer.lock();
    if (!open || !open->isOpen() || !open->write(": ka\n\n")) return;
    registry_.touch(pageId, SessionRegistry::Clock::now() + config_.sessionTimeout);
    keepPushAlive(writer, pageId);
  });
}

void PageRequests::serveResource(const std::string& relativePath, const HttpRequest& request,
                                 const HttpHost::Responder& respond) {
  // _res/<page>/<key>/<version>/<name>
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Stops after four pieces, so the name may hold slashes: _res/P/K/3/a/b.png gives _res, P, K and
  // 3. Without a slash behind the version only three are found, and the answer is 404.
  while (parts.size() < 4) {
    std::size_t slash = relativePath.find('/', start);
    if (slash == std::string::npos) break;
    parts.push_back(relativePath.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.size() < 4) return respond(plainAnswer(404, "Not found"));
  auto session = ownedSession(request, parts[1], false, respond);
  if (!session) return;
  ResourceRegistry::Use use = session->resources()->use(parts[2]);
  WResource* resource = use.get();
  // A URL made for version 3 stops working when the resource reaches 4, if the resource asks for
  // that; otherwise the version is ignored.
  if (!resource || (resource->invalidAfterChanged() && parts[3] != std::to_string(resource->version())))
    return respond(plainAnswer(404, "Not found"));
  const std::string clientAddress = WEnvironment(request, config_, config_.deployPrefix(), "/").clientAddress();
  // Resources that need the session's lock queue on the strand; others are served right here,
  // possibly alongside the page's own work.
  if (resource->takesSessionLock()) return serveResourceOnStrand(session, parts[2], request, clientAddress, respond);
  respond(resource->serve(request, clientAddress));
}

void PageRequests::serveResourceOnStrand(const std::shared_ptr<Session>& session, const std::string& key,
                                         const HttpRequest& request, const std::string& clientAddress,
                                         const HttpHost::Responder& respond) {
  auto reply = std::make_shared<PendingReply>(respond);
  bool posted = session->post([session, reply, key, request, clientAddress] {
    WApplication* app = session->application();
    if (!app) return reply->answer(pageGone());
    HttpResponse answer = plainAnswer(404, "Not found");
    app->runWork([&] {
      // Found again here: the strand may have removed it while the request waited.
      ResourceRegistry::Use use = session->resources()->use(key);
      if (WResource* resource = use.get()) answer = resource->serve(request, clientAddress);
    });
    app->finishWork();
    afterWork(session);
    reply->answer(std::move(answer));
  });
  if (!posted) return reply->answer(pageGone());
  std::weak_ptr<PendingReply> waiting = reply;
  // The strand may have answered before this line; setBusyTimer() then cancels the timer at once.
  // A resource request has no glue to ask again, so it gets 503 where an event gets the 204.
  reply->setBusyTimer(host_.runAfter(config_.eventWait, [waiting] {
    if (auto pending = waiting.lock()) pending->answer(plainAnswer(503, "The page is busy"));
  }));
}

// Called once the work is done and not from inside it, so an application that quit in a handler
// still completes that work.
void PageRequests::afterWork(const std::shared_ptr<Session>& session) {
  WApplication* app = session->application();
  if (app && app->hasQuit()) session->expire();
}

// fallback runs on the calling thread when the page is unknown or takes no more work, and on the
// session when its application has gone; it may be empty. work is not run in those cases.
void PageRequests::post(const std::string& pageId, std::function<void()> work, std::function<void()> fallback) {
  std::shared_ptr<Session> session = registry_.find(pageId);
  auto run = [session, work, fallback] {
    WApplication* app = session->application();
    if (!app) {
      if (fallback) fallback();
      return;
    }
    app->runWork(work);
    app->finishWork();
    afterWork(session);
  };
  if (session && session->post(run)) return;
  if (fallback) fallback();
}

}  // namespace webui
