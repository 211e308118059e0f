/*
 * Holds the state of one page and carries its changes to the browser. Work runs through runWork(),
 * where widgets are marked dirty and commands are queued; flush() seals both into a numbered
 * batch, and deliver() sends it with a waiting reply or on the event stream. Nested waits deliver
 * first, so the person sees the state being waited on. The current application is kept in fiber
 * locals, which code here sets and restores around work, because widgets look it up there.
 */
#include "WApplication.h"

#include "WContainerWidget.h"
#include "WDialog.h"
#include "WException.h"
#include "WServer.h"
#include "web/FiberLocals.h"
#include "web/HttpMessage.h"
#include "web/Renderer.h"
#include "web/Session.h"

#include <algorithm>
#include <atomic>
#include <iostream>

namespace webui {
namespace {

// Leading "/", no empty, "." or ".." segments; ".." never climbs above the root.
std::string normaliseInternalPath(const std::string& path) {
  // For example "a//b/../c/" leaves the parts a and c and gives "/a/c/".
  std::vector<std::string> parts;
  std::size_t position = 0;
  while (position <= path.size()) {
    std::size_t slash = path.find('/', position);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(position, slash - position);
    position = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  // A trailing slash is kept, except where no segment is left and the result is "/" anyway.
  if (!path.empty() && path.back() == '/' && !result.empty()) result += '/';
  return result.empty() ? "/" : result;
}

}  // namespace

WApplication::WApplication(const WEnvironment& environment)
    : environment_(environment),
      session_(Session::underConstruction()),
      internalPath_(normaliseInternalPath(environment.internalPath())),
      locale_(environment.locale()) {
  // Widgets built from here on, by the subclass' constructor too, belong to this application.
  fiberLocals().application = this;
  // Built only after the current application is set, since the constructor of a widget looks for
  // it.
  root_ = std::make_unique<WContainerWidget>();
  root_->isRoot_ = true;
  timerRoot_ = std::make_unique<WContainerWidget>();
  timerRoot_->isRoot_ = true;
}

WApplication::~WApplication() {
  WApplication* previous = fiberLocals().application;
  // Destructors of the widgets below must find this application as the current one, whoever is
  // deleting it.
  fiberLocals().application = this;
  // A request still waiting gets what there is; the stream ends with the page.
  if (pendingReply_) std::exchange(pendingReply_, nullptr)();
  if (push_) push_->close();
  // From here on deferDeletion() declines, so widgets die at once and none are buried after the
  // graveyard is emptied.
  tearingDown_ = true;
  emptyGraveyard();
  // Taken off the global lists while it still exists, since removal reads its id.
  if (globalKeys_) removeGlobalWidget(globalKeys_.get());
  globalKeys_.reset();
  root_.reset();
  timerRoot_.reset();
  // Never restores a pointer to the object being destroyed.
  fiberLocals().application = previous == this ? nullptr : previous;
}

WApplication* WApplication::instance() { return fiberLocals().application; }

void WApplication::setTitle(const std::string& title) {
  if (title_ == title) return;
  title_ = title;
  addCommand({"title", title});
}

void WApplication::addMetaHeader(const std::string& name, const std::string& content, const std::string& lang) {
  addMetaHeader(MetaHeaderType::Meta, name, content, lang);
}

void WApplication::addMetaHeader(MetaHeaderType type, const std::string& name, const std::string& content,
                                 const std::string&) {
  // Only recorded; unlike a style sheet or script, no command is queued for the browser.
  metaHeaders_.emplace_back(type, name, content);
}

void WApplication::useStyleSheet(const WLink& link, const std::string& media) {
  // The address alone is the key: a second call with another media changes nothing.
  for (const auto& [url, existing] : styleSheets_)
    if (url == link.url()) return;
  styleSheets_.emplace_back(link.url(), media);
  addCommand({"css", link.url(), media});
}

void WApplication::require(const std::string& url) {
  for (const auto& existing : scripts_)
    if (existing == url) return;
  // Remembered so that asking for the same script twice queues one command.
  scripts_.push_back(url);
  addCommand({"require", url});
}

void WApplication::callJavaScriptFunction(const std::string& name, const nlohmann::json& arguments) {
  addCommand({"call", name, arguments});
}

void WApplication::setInternalPath(const std::string& path, bool emitChange) {
  std::string normalised = normaliseInternalPath(path);
  // An unchanged path adds no browser history entry, yet emitChange still fires the signal below.
  if (normalised != internalPath_) {
    internalPath_ = normalised;
    addCommand({"push", bookmarkUrl(normalised)});
  }
  if (emitChange) internalPathChanged_.emit(internalPath_);
}

void WApplication::changeInternalPath(const std::string& path) {
  // No push command is queued here, so the browser's history stays as it is, and the signal fires
  // even for the same path.
  internalPath_ = normaliseInternalPath(path);
  internalPathChanged_.emit(internalPath_);
}

std::string WApplication::bookmarkUrl(const std::string& internalPath) const {
  std::string path = normaliseInternalPath(internalPath);
  std::string entry = environment_.deploymentPath();
  if (entry.empty() || entry.back() != '/') entry += '/';
  // The normalised path starts with "/", which is dropped because entry already ends in one:
  // "/app" and "x/y" give "/app/x/y".
  return entry + path.substr(1);
}

std::string WApplication::cookieHeader(const std::string& name, const std::string& value, int maxAge,
                                       const std::string& domain, const std::string& path, bool secure,
                                       bool httpOnly) const {
  std::string header = name + "=" + percentEncode(value);
  // A negative age writes no lifetime, which makes a cookie that lasts until the browser closes; 0
  // deletes it, and the past date says the same in the older form.
  if (maxAge >= 0) header += "; Max-Age=" + std::to_string(maxAge);
  if (maxAge == 0) header += "; Expires=Thu, 01 Jan 1970 00:00:00 GMT";
  if (!domain.empty()) header += "; Domain=" + domain;
  if (!path.empty()) header += "; Path=" + path;
  if (secure) header += "; Secure";
  if (httpOnly) header += "; HttpOnly";
  return header + "; SameSite=Lax";
}

void WApplication::setCookie(const std::string& name, const std::string& value, int maxAge, const std::string& domain,
                             const std::string& path, bool secure, bool httpOnly) {
  setCookies_.push_back(cookieHeader(name, value, maxAge, domain, path, secure, httpOnly));
}

void WApplication::removeCookie(const std::string& name, const std::string& domain, const std::string& path) {
  // Browsers match a cookie by name, domain and path, so the last two must be those it was set
  // with.
  setCookies_.push_back(cookieHeader(name, "", 0, domain, path, false, false));
}

// Handing the list over empties it, so a cookie goes out with one response.
std::vector<std::string> WApplication::takeSetCookies() { return std::exchange(setCookies_, {}); }

void WApplication::redirect(const std::string& url) {
  // Kept as well as queued, so the target can be read without going through the commands.
  redirectUrl_ = url;
  addCommand({"open", url, "_self"});
}

void WApplication::openWindow(const std::string& url) { addCommand({"open", url, "_blank"}); }

void WApplication::quit(const std::string& restartMessage) {
  // The first call wins; a later restart message is dropped.
  if (quit_) return;
  quit_ = true;
  addCommand({"quit", restartMessage});
}

void WApplication::changeSessionId() {
  if (!session_) return;
  // Both parts of the identity change together: the key travels in a cookie that scripts cannot
  // read, the token as a command to the page.
  auto [browserKey, token] = session_->rotateIdentity();
  setCookies_.push_back("webui_b=" + browserKey + "; Path=" + deployPrefix() + "; HttpOnly; SameSite=Lax" +
                        (environment_.urlScheme() == "https" ? "; Secure" : ""));
  addCommand({"token", token});
}

std::string WApplication::sessionId() const { return session_ ? session_->pageId() : std::string(); }

void WApplication::addCommand(nlohmann::json command) { commands_.push_back(std::move(command)); }

// Leaves an empty array rather than null, so a batch without commands is still written as [].
nlohmann::json WApplication::takeCommands() { return std::exchange(commands_, nlohmann::json::array()); }

std::string WApplication::deployPrefix() const { return environment_.kitPath(); }

WWidget* WApplication::findWidget(const std::string& id) const {
  auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

std::string WApplication::allocateId() {
  static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long number = nextId_++;
  std::string text;
  // Writes the number in base 36, lowest digit first: 35 gives "wz" and 36 gives "w10". The loop
  // runs at least once, so 0 gets its digit too.
  do {
    text.insert(text.begin(), digits[number % 36]);
    number /= 36;
  } while (number > 0);
  return "w" + text;
}

void WApplication::registerWidget(WWidget* widget) { widgets_[widget->id()] = widget; }

void WApplication::unregisterWidget(WWidget* widget) {
  widgets_.erase(widget->id());
  // The sets hold plain pointers, so a widget has to leave them before it is gone.
  dirty_.erase(widget);
  prepare_.erase(widget);
}

void WApplication::runPrepare() {
  // A few rounds at most: a prepareRender() may ask again (a paint that calls update()).
  for (int round = 0; round < 4 && !prepare_.empty(); ++round) {
    std::vector<WWidget*> widgets(prepare_.begin(), prepare_.end());
    // Cleared before the calls, so a request made during them lands in the next round; what is
    // left after four rounds waits for the next drawing.
    prepare_.clear();
    for (WWidget* widget : widgets) {
      if (!widgets_.count(widget->id())) continue;
      // Runs while the reply is drawn, outside runWork: a failure is shown as a slot's is.
      try {
        widget->prepareRender();
      } catch (const std::exception& error) {
        reportError(error.what());
      }
    }
  }
}

void WApplication::markDirty(WWidget* widget) {
  // The flag spares a set insertion for repeated changes to one widget.
  if (widget->inDirtySet_) return;
  widget->inDirtySet_ = true;
  dirty_.insert(widget);
}

bool WApplication::deferDeletion(WWidget* widget) {
  // False tells the caller to delete the widget itself. Deletion is put off only inside this
  // application's own work, where a slot further up the stack may still be using the widget.
  if (workDepth_ == 0 || tearingDown_ || fiberLocals().application != this) return false;
  graveyard_.push_back(widget);
  return true;
}

void WApplication::emptyGraveyard() {
  // Destroying one widget may bury no more (depth is zero here), but a destructor's own
  // deletions are handled the same way, so loop until nothing is left.
  while (!graveyard_.empty()) {
    // Detached from the member first, because a destructor may add to it during the loop.
    std::vector<WWidget*> dead = std::exchange(graveyard_, {});
    for (WWidget* widget : dead) delete widget;
  }
}

void WApplication::reportError(const std::string& message) {
  std::cerr << "webui: error in session " << sessionId() << ": " << message << "\n";
  addCommand({"error", message});
}

void WApplication::runWork(const std::function<void()>& fn) {
  WApplication* previous = fiberLocals().application;
  fiberLocals().application = this;
  ++workDepth_;
  try {
    fn();
  } catch (const std::exception& error) {
    reportError(error.what());
  } catch (...) {
    reportError("unknown error");
  }
  // Only the outermost work empties the graveyard, as outer slots may still use buried widgets,
  // and it does so before the previous application is restored, so that destructors see this one.
  if (--workDepth_ == 0) emptyGraveyard();
  fiberLocals().application = previous;
}

void WApplication::enableUpdates(bool enabled) {
  int before = updatesEnabled_;
  // Calls are counted and never go below 0: on, on, off leaves 1, and only the first of them
  // queues a command. The browser is told when the count leaves or reaches 0.
  updatesEnabled_ = std::max(0, updatesEnabled_ + (enabled ? 1 : -1));
  if (before == 0 && updatesEnabled_ > 0) addCommand({"push-on"});
  if (before > 0 && updatesEnabled_ == 0) addCommand({"push-off"});
  if (session_) session_->setPushWanted(updatesEnabled_ > 0);
}

void WApplication::setPendingReply(std::function<void()> send) {
  // A request already waiting is answered first, since there is room for just one.
  if (pendingReply_) deliver();
  pendingReply_ = std::move(send);
}

void WApplication::deliver() {
  flush();
  if (pendingReply_) {
    // Cleared before it is called, so the same reply cannot be sent twice.
    std::exchange(pendingReply_, nullptr)();
    deliveredUpTo_ = outbox_.lastSequence();
  } else {
    sendOnStream();
  }
  // Closed only after sending, so the "push-off" command can still go out on the stream.
  if (push_ && updatesEnabled_ == 0) {
    push_->close();
    push_.reset();
  }
}

// Server-Sent Events: one message per batch, its sequence as the event id.
void WApplication::sendOnStream() {
  if (!push_ || !push_->isOpen()) return;
  std::string text;
  for (const auto& [sequence, batch] : outbox_.batchesAfter(deliveredUpTo_)) {
    text += "id: " + std::to_string(sequence) + "\n";
    std::size_t start = 0;
    while (start <= batch.size()) {
      std::size_t end = batch.find('\n', start);
      if (end == std::string::npos) end = batch.size();
      // A line break would end the field, so a batch is split: "a", newline, "b" becomes two data
      // lines, which the browser joins again. The blank line after them ends the message.
      text += "data: " + batch.substr(start, end - start) + "\n";
      start = end + 1;
    }
    text += "\n";
  }
  if (text.empty()) return;
  // Moves on only when the write is accepted; otherwise the same batches are offered again.
  if (push_->write(std::move(text))) deliveredUpTo_ = outbox_.lastSequence();
}

void WApplication::attachPush(std::shared_ptr<BodyWriter> writer, std::optional<std::uint64_t> lastEventId) {
  if (updatesEnabled_ == 0) return writer->close();
  // One stream per page: a newer connection replaces the older.
  if (push_) push_->close();
  push_ = std::move(writer);
  // A reconnecting browser names the last message it got. If that was 7 and the outbox has reached
  // 9, sending resumes after 7.
  std::uint64_t from = lastEventId.value_or(deliveredUpTo_);
  // When the outbox no longer holds what followed, the whole page is drawn anew instead.
  if (!outbox_.covers(from)) flush(true);
  // An id beyond the last sealed batch is cut back, or later batches would be skipped.
  deliveredUpTo_ = std::min(from, outbox_.lastSequence());
  deliver();
}

void WApplication::finishWork() {
  // If the innermost wait is about to end, sending is left to the code after it, so that its
  // changes join the same reply. A loop without a condition belongs to processEvents(), which
  // delivers by itself.
  bool closesLoop = !loops_.empty() && (!loops_.back().done || loops_.back().done());
  if (!closesLoop) deliver();
}

void WApplication::checkNesting() const {
  // Nested loops take work from the session's strand, so waiting on another thread would run that
  // work in the wrong place.
  if (!session_ || !Strand::current() || Strand::current() != session_->strand())
    throw WException("exec() and processEvents() must run on the session's own thread");
  if (loops_.size() >= kMaxNesting)
    throw WException("Too many nested event loops: at most " + std::to_string(kMaxNesting) +
                     " exec() or processEvents() may wait at once");
}

bool WApplication::waitFor(const std::function<bool()>& done) {
  checkNesting();
  // The session is not null here, as checkNesting() has thrown otherwise.
  if (tearingDown_ || session_->isEnding()) return false;
  // Sends what has changed so far, such as a dialog just shown, before blocking for an answer to
  // it.
  deliver();
  loops_.push_back({done});
  bool finished = session_->runNested(done);
  loops_.pop_back();
  return finished;
}

void WApplication::processEvents() {
  // Elsewhere than on the session's strand this quietly does nothing, so the check below can only
  // fail for depth.
  if (!session_ || Strand::current() != session_->strand() || session_->isEnding()) return;
  checkNesting();
  loops_.push_back({nullptr});
  session_->runQueued();
  loops_.pop_back();
  // The answer asks the glue for a sync request at once, so later progress has a reply to go with.
  if (pendingReply_) addCommand({"sync"});
  deliver();
}

void WApplication::processEventsFor(std::chrono::milliseconds time) {
  if (!session_ || Strand::current() != session_->strand() || session_->isEnding()) return;
  WServer* server = WServer::instance();
  if (!server) return processEvents();
  // The wake-up is a posted item of its own, so the wait ends even when nothing else comes.
  auto over = std::make_shared<std::atomic<bool>>(false);
  // The flag is shared because the callback may run after the wait was cut short by the session's
  // end.
  server->schedule(time, sessionId(), [over] { *over = true; });
  waitFor([over] { return over->load(); });
  if (pendingReply_) addCommand({"sync"});
  deliver();
}

void WApplication::addGlobalWidget(WWidget* widget) {
  if (std::find(globalWidgets_.begin(), globalWidgets_.end(), widget) != globalWidgets_.end()) return;
  widget->isRoot_ = true;
  globalWidgets_.push_back(widget);
  newGlobals_.push_back(widget);
}

void WApplication::removeGlobalWidget(WWidget* widget) {
  if (std::erase(globalWidgets_, widget) == 0) return;
  widget->isRoot_ = false;
  // Both lists hold plain pointers, and a dead modal left on the stack would keep blocking the
  // page.
  setModal(widget, false);
  setPopupOpen(widget, false);
  // A widget still waiting to be drawn is just forgotten; for one no longer in that list, the
  // browser is told to remove its id.
  if (std::erase(newGlobals_, widget) == 0) goneGlobals_.push_back(widget->id());
}

void WApplication::setPopupOpen(const WWidget* popup, bool open) {
  std::erase(openPopups_, popup);
  if (open) openPopups_.push_back(popup);
}

WContainerWidget* WApplication::globalKeys() {
  if (!globalKeys_) {
    // May be called from outside this application's work, so it is made current while the
    // container is built.
    WApplication* previous = fiberLocals().application;
    fiberLocals().application = this;
    globalKeys_ = std::make_unique<WContainerWidget>();
    fiberLocals().application = previous;
    globalKeys_->setAttributeValue("data-globalkeys", "1");
    addGlobalWidget(globalKeys_.get());
  }
  return globalKeys_.get();
}

// The first use of any of these five creates the hidden container that receives the keys.
EventSignal<WKeyEvent>& WApplication::globalKeyWentDown() { return globalKeys()->keyWentDown(); }
EventSignal<WKeyEvent>& WApplication::globalKeyPressed() { return globalKeys()->keyPressed(); }
EventSignal<WKeyEvent>& WApplication::globalKeyWentUp() { return globalKeys()->keyWentUp(); }
EventSignal<>& WApplication::globalEnterPressed() { return globalKeys()->enterPressed(); }
EventSignal<>& WApplication::globalEscapePressed() { return globalKeys()->escapePressed(); }

void WApplication::setModal(const WWidget* dialog, bool modal) {
  // Removed first, so setting an open dialog modal again moves it to the top without a duplicate.
  std::erase(modalStack_, dialog);
  if (modal) modalStack_.push_back(dialog);
}

bool WApplication::isWithinModal(const WWidget* widget) const {
  if (modalStack_.empty()) return true;
  const WWidget* top = modalStack_.back();
  for (const WWidget* w = widget; w; w = w->parent()) {
    // Only the newest modal counts: with A opened and then B, widgets in A are refused. Timers and
    // open popups pass regardless, since they live outside the dialog's tree.
    if (w == top || w == timerRoot_.get()) return true;
    if (std::find(openPopups_.begin(), openPopups_.end(), w) != openPopups_.end()) return true;
  }
  return false;
}

void WApplication::flush(bool reset) {
  if (!reset && dirty_.empty() && commands_.empty() && newGlobals_.empty() && goneGlobals_.empty()) return;
  // Drawn before the commands are taken, because drawing may queue some, such as an error from
  // prepareRender(), and they belong in this batch.
  std::string elements = reset ? Renderer::resetElements(*this) : Renderer::updateElements(*this);
  // Bytes that are not valid UTF-8 are replaced, where the default handling would throw and lose
  // the batch.
  outbox_.seal(takeCommands().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), elements, reset);
}

}  // namespace webui
