#pragma once
// One browser page's application, as Wt's WApplication: the widget tree under root(),
// title, meta headers and style sheets, internal paths, cookies, redirect and quit.
// All of it lives on the page's session strand; instance() is the application of the
// calling thread and null on every thread that runs no session.

#include "EventSignal.h"
#include "Signal.h"
#include "WEnvironment.h"
#include "WKeyEvent.h"
#include "WLink.h"
#include "WObject.h"
#include "web/Outbox.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace webui {

class BodyWriter;
class Session;
class WContainerWidget;
class WDialog;
class WLocalizedStrings;
class WWidget;

enum class MetaHeaderType { Meta, Property, HttpHeader };

class WApplication : public WObject {
 public:
  explicit WApplication(const WEnvironment& environment);
  ~WApplication() override;

  static WApplication* instance();
  const WEnvironment& environment() const { return environment_; }
  // The largest request, an upload, that the server takes, in bytes.
  std::int64_t maximumRequestSize() const { return environment_.maxRequestSize(); }
  WContainerWidget* root() const { return root_.get(); }

  void setTitle(const std::string& title);
  const std::string& title() const { return title_; }
  void addMetaHeader(const std::string& name, const std::string& content, const std::string& lang = {});
  void addMetaHeader(MetaHeaderType type, const std::string& name, const std::string& content,
                     const std::string& lang = {});
  void useStyleSheet(const WLink& link, const std::string& media = "all");
  // Loads one of our own static scripts (same origin only, as the page's policy demands).
  void require(const std::string& url);
  // Calls a named function of our static scripts with data; no script text is ever sent.
  void callJavaScriptFunction(const std::string& name, const nlohmann::json& arguments = nlohmann::json::array());

  void setInternalPath(const std::string& path, bool emitChange = false);
  const std::string& internalPath() const { return internalPath_; }
  Signal<std::string>& internalPathChanged() { return internalPathChanged_; }
  std::string bookmarkUrl(const std::string& internalPath) const;

  void setCookie(const std::string& name, const std::string& value, int maxAge, const std::string& domain = {},
                 const std::string& path = {}, bool secure = false, bool httpOnly = false);
  void removeCookie(const std::string& name, const std::string& domain = {}, const std::string& path = {});
  void redirect(const std::string& url);
  // Opens the address in a new browser window; this page stays as it is.
  void openWindow(const std::string& url);
  const std::string& redirectUrl() const { return redirectUrl_; }
  void quit(const std::string& restartMessage = {});
  bool hasQuit() const { return quit_; }
  // New browser key and page token (at sign-in, against session fixation).
  void changeSessionId();
  // The page id, for WServer::post.
  std::string sessionId() const;

  void setLocalizedStrings(std::shared_ptr<WLocalizedStrings> strings) { localizedStrings_ = std::move(strings); }
  // The session's locale, at first the browser's; an application that lets the user pick
  // a language sets the matching one, so that dates and the calendar follow it.
  void setLocale(const WLocale& locale) { locale_ = locale; }
  const WLocale& locale() const { return locale_; }
  const std::shared_ptr<WLocalizedStrings>& localizedStrings() const { return localizedStrings_; }

  // Runs before the widget tree is destroyed, on the strand.
  virtual void finalize() {}

  // Server push: a counter; while above zero the page keeps its push stream open.
  void enableUpdates(bool enabled = true);
  bool updatesEnabled() const { return updatesEnabled_ > 0; }
  // A hint kept for Wt's callers: every unit of session work ends with its updates sent.
  void triggerUpdate() {}
  // Sends the changes so far to the browser and runs the work already queued (a Cancel
  // click, a timer tick), then returns; for long handlers that show progress.
  void processEvents();
  // A nested wait of at most `time`: sends the changes so far, then runs the session's work
  // as it arrives (events, posted functions, timer ticks) until the time is up, so a
  // handler can wait for replies without sleeping on the session's strand. Returns at once
  // off the session's thread or when the session ends.
  void processEventsFor(std::chrono::milliseconds time);

  static constexpr std::size_t kMaxNesting = 8;

  // Kit side: the glue command channel and the path of the kit's routes and assets.
  void addCommand(nlohmann::json command);
  std::string deployPrefix() const;
  WWidget* findWidget(const std::string& id) const;
  // Runs fn as one unit of session work: instance() set, deletions deferred to its end,
  // and an exception shown in the page instead of ending the session.
  void runWork(const std::function<void()>& fn);
  // The update batch of the changes so far (nothing when there are none), kept in the outbox.
  void flush(bool reset = false);
  Outbox& outbox() { return outbox_; }
  std::vector<std::string> takeSetCookies();
  // Accepts an internal path from the browser (back, forward, a link): emits the change.
  void changeInternalPath(const std::string& path);
  void reportError(const std::string& message);
  const std::vector<std::pair<std::string, std::string>>& styleSheets() const { return styleSheets_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  const std::vector<std::tuple<MetaHeaderType, std::string, std::string>>& metaHeaders() const { return metaHeaders_; }
  nlohmann::json takeCommands();
  Session* session() const { return session_; }
  WContainerWidget* timerRoot() const { return timerRoot_.get(); }
  // Widgets drawn at the page's top level, outside root(): dialogs, popup menus, the key
  // sink. Not owned; each removes itself before it goes.
  const std::vector<WWidget*>& globalWidgets() const { return globalWidgets_; }
  void addGlobalWidget(WWidget* widget);
  void removeGlobalWidget(WWidget* widget);
  // A shown popup menu takes events even while a modal dialog is up (it was opened from it).
  void setPopupOpen(const WWidget* popup, bool open);

  // Keys anywhere on the page, as Wt's global key signals: they reach the application from
  // the focused widget too (typing is not held up), but not past a modal dialog.
  EventSignal<WKeyEvent>& globalKeyWentDown();
  EventSignal<WKeyEvent>& globalKeyPressed();
  EventSignal<WKeyEvent>& globalKeyWentUp();
  EventSignal<>& globalEnterPressed();
  EventSignal<>& globalEscapePressed();
  // The hidden element that carries the global key signals and their prevented keys.
  WContainerWidget* globalKeys();

  // The answer of the event request being handled; sent by deliver(). An earlier one
  // still waiting is answered first.
  void setPendingReply(std::function<void()> send);
  // Flushes, then answers the waiting request, or writes to the push stream.
  void deliver();
  // Ends a unit of work: delivers, unless the work closed the loop it ran in (the code
  // after exec() continues and its changes go with this reply).
  void finishWork();
  // A nested loop on the strand until done() holds; false when the session ends first.
  // Throws past the nesting cap and off the session's thread.
  bool waitFor(const std::function<bool()>& done);
  // Attaches the page's push stream; batches after lastEventId (or not yet delivered) go
  // out at once, or a reset when they are no longer kept.
  void attachPush(std::shared_ptr<BodyWriter> writer, std::optional<std::uint64_t> lastEventId);
  // False for widgets outside the topmost modal dialog (timers excepted).
  bool isWithinModal(const WWidget* widget) const;
  // The glue numbers a page's events in order; false for a number already taken (an event
  // sent again because its reply was lost), which must not run twice.
  bool takeEventNumber(std::uint64_t number) {
    if (number <= lastEventNumber_) return false;
    lastEventNumber_ = number;
    return true;
  }

 private:
  friend class WDialog;
  friend class WWidget;
  friend class Renderer;

  std::string allocateId();
  void registerWidget(WWidget* widget);
  void unregisterWidget(WWidget* widget);
  void markDirty(WWidget* widget);
  // Widgets that asked to run prepareRender() before the next drawing (painted widgets
  // paint then, so what their paintEvent changes elsewhere is drawn too).
  void askPrepare(WWidget* widget) { prepare_.insert(widget); }
  void runPrepare();
  bool deferDeletion(WWidget* widget);
  void emptyGraveyard();
  void setModal(const WWidget* dialog, bool modal);
  void sendOnStream();
  void checkNesting() const;
  std::string cookieHeader(const std::string& name, const std::string& value, int maxAge, const std::string& domain,
                           const std::string& path, bool secure, bool httpOnly) const;

  WEnvironment environment_;
  Session* session_;
  unsigned long nextId_ = 0;
  std::unordered_map<std::string, WWidget*> widgets_;
  std::unordered_set<WWidget*> dirty_;
  std::unordered_set<WWidget*> prepare_;
  std::vector<WWidget*> graveyard_;
  int workDepth_ = 0;
  bool tearingDown_ = false;
  std::unique_ptr<WContainerWidget> root_;
  std::unique_ptr<WContainerWidget> timerRoot_;
  std::vector<WWidget*> globalWidgets_;   // in page order
  std::vector<WWidget*> newGlobals_;      // not in the page yet
  std::vector<std::string> goneGlobals_;  // ids to delete from the page
  std::vector<const WWidget*> modalStack_;
  std::vector<const WWidget*> openPopups_;
  std::unique_ptr<WContainerWidget> globalKeys_;

  struct Loop {
    std::function<bool()> done;  // null: processEvents()
  };
  std::vector<Loop> loops_;
  std::function<void()> pendingReply_;
  int updatesEnabled_ = 0;
  std::shared_ptr<BodyWriter> push_;
  std::uint64_t deliveredUpTo_ = 0;

  std::string title_;
  std::vector<std::tuple<MetaHeaderType, std::string, std::string>> metaHeaders_;
  std::vector<std::pair<std::string, std::string>> styleSheets_;
  std::vector<std::string> scripts_;
  std::string internalPath_;
  Signal<std::string> internalPathChanged_;
  std::vector<std::string> setCookies_;
  std::string redirectUrl_;
  bool quit_ = false;
  std::shared_ptr<WLocalizedStrings> localizedStrings_;
  std::uint64_t lastEventNumber_ = 0;
  WLocale locale_;
  nlohmann::json commands_ = nlohmann::json::array();
  Outbox outbox_;
};

}  // namespace webui
