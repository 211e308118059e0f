#include "WApplication.h"

#include "Renderer.h"
#include "Session.h"
#include "WContainerWidget.h"

#include <iostream>

namespace webui {
namespace {

thread_local WApplication* tlsInstance = nullptr;

// Leading "/", no empty, "." or ".." segments; ".." never climbs above the root.
std::string normaliseInternalPath(const std::string& path) {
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
  if (!path.empty() && path.back() == '/' && !result.empty()) result += '/';
  return result.empty() ? "/" : result;
}

}  // namespace

WApplication::WApplication(const WEnvironment& environment)
    : environment_(environment), session_(Session::underConstruction()),
      internalPath_(normaliseInternalPath(environment.internalPath())) {
  // Widgets built from here on, by the subclass' constructor too, belong to this application.
  tlsInstance = this;
  root_ = std::make_unique<WContainerWidget>();
  root_->isRoot_ = true;
}

WApplication::~WApplication() {
  WApplication* previous = tlsInstance;
  tlsInstance = this;
  tearingDown_ = true;
  emptyGraveyard();
  root_.reset();
  tlsInstance = previous == this ? nullptr : previous;
}

WApplication* WApplication::instance() { return tlsInstance; }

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
  metaHeaders_.emplace_back(type, name, content);
}

void WApplication::useStyleSheet(const WLink& link, const std::string& media) {
  for (const auto& [url, existing] : styleSheets_)
    if (url == link.url()) return;
  styleSheets_.emplace_back(link.url(), media);
  addCommand({"css", link.url(), media});
}

void WApplication::require(const std::string& url) {
  for (const auto& existing : scripts_)
    if (existing == url) return;
  scripts_.push_back(url);
  addCommand({"require", url});
}

void WApplication::callJavaScriptFunction(const std::string& name, const nlohmann::json& arguments) {
  addCommand({"call", name, arguments});
}

void WApplication::setInternalPath(const std::string& path, bool emitChange) {
  std::string normalised = normaliseInternalPath(path);
  if (normalised != internalPath_) {
    internalPath_ = normalised;
    addCommand({"push", bookmarkUrl(normalised)});
  }
  if (emitChange) internalPathChanged_.emit(internalPath_);
}

void WApplication::changeInternalPath(const std::string& path) {
  internalPath_ = normaliseInternalPath(path);
  internalPathChanged_.emit(internalPath_);
}

std::string WApplication::bookmarkUrl(const std::string& internalPath) const {
  std::string path = normaliseInternalPath(internalPath);
  std::string entry = environment_.deploymentPath();
  if (entry.empty() || entry.back() != '/') entry += '/';
  return entry + path.substr(1);
}

std::string WApplication::cookieHeader(const std::string& name, const std::string& value, int maxAge,
                                       const std::string& domain, const std::string& path, bool secure) const {
  std::string header = name + "=" + percentEncode(value);
  if (maxAge >= 0) header += "; Max-Age=" + std::to_string(maxAge);
  if (maxAge == 0) header += "; Expires=Thu, 01 Jan 1970 00:00:00 GMT";
  if (!domain.empty()) header += "; Domain=" + domain;
  if (!path.empty()) header += "; Path=" + path;
  if (secure) header += "; Secure";
  return header + "; SameSite=Lax";
}

void WApplication::setCookie(const std::string& name, const std::string& value, int maxAge, const std::string& domain,
                             const std::string& path, bool secure) {
  setCookies_.push_back(cookieHeader(name, value, maxAge, domain, path, secure));
}

void WApplication::removeCookie(const std::string& name, const std::string& domain, const std::string& path) {
  setCookies_.push_back(cookieHeader(name, "", 0, domain, path, false));
}

std::vector<std::string> WApplication::takeSetCookies() { return std::exchange(setCookies_, {}); }

void WApplication::redirect(const std::string& url) {
  redirectUrl_ = url;
  addCommand({"open", url, "_self"});
}

void WApplication::quit(const std::string& restartMessage) {
  if (quit_) return;
  quit_ = true;
  addCommand({"quit", restartMessage});
}

void WApplication::changeSessionId() {
  if (!session_) return;
  auto [browserKey, token] = session_->rotateIdentity();
  setCookies_.push_back("webui_b=" + browserKey + "; Path=" + deployPrefix() + "; HttpOnly; SameSite=Lax" +
                        (environment_.urlScheme() == "https" ? "; Secure" : ""));
  addCommand({"token", token});
}

std::string WApplication::sessionId() const { return session_ ? session_->pageId() : std::string(); }

void WApplication::addCommand(nlohmann::json command) { commands_.push_back(std::move(command)); }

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
  do {
    text.insert(text.begin(), digits[number % 36]);
    number /= 36;
  } while (number > 0);
  return "w" + text;
}

void WApplication::registerWidget(WWidget* widget) { widgets_[widget->id()] = widget; }

void WApplication::unregisterWidget(WWidget* widget) {
  widgets_.erase(widget->id());
  dirty_.erase(widget);
}

void WApplication::markDirty(WWidget* widget) {
  if (widget->inDirtySet_) return;
  widget->inDirtySet_ = true;
  dirty_.insert(widget);
}

bool WApplication::deferDeletion(WWidget* widget) {
  if (workDepth_ == 0 || tearingDown_ || tlsInstance != this) return false;
  graveyard_.push_back(widget);
  return true;
}

void WApplication::emptyGraveyard() {
  // Destroying one widget may bury no more (depth is zero here), but a destructor's own
  // deletions are handled the same way, so loop until nothing is left.
  while (!graveyard_.empty()) {
    std::vector<WWidget*> dead = std::exchange(graveyard_, {});
    for (WWidget* widget : dead) delete widget;
  }
}

void WApplication::reportError(const std::string& message) {
  std::cerr << "webui: error in session " << sessionId() << ": " << message << "\n";
  addCommand({"error", message});
}

void WApplication::runWork(const std::function<void()>& fn) {
  WApplication* previous = tlsInstance;
  tlsInstance = this;
  ++workDepth_;
  try {
    fn();
  } catch (const std::exception& error) {
    reportError(error.what());
  } catch (...) {
    reportError("unknown error");
  }
  if (--workDepth_ == 0) emptyGraveyard();
  tlsInstance = previous;
}

void WApplication::flush(bool reset) {
  if (!reset && dirty_.empty() && commands_.empty()) return;
  std::string elements = reset ? Renderer::resetElements(*this) : Renderer::updateElements(*this);
  outbox_.seal(takeCommands().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), elements, reset);
}

}  // namespace webui
