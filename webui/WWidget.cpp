/*
 * Holds the state widgets share and turns it into the opening tag of their element. Setters store
 * a value and call repaint, which only marks the widget with the application; openTag reads the
 * stored state when the element is drawn. The child list changes through adopt, release and
 * destroyChildren, which keep parent_ in step with it. Deletion passes through the class's own
 * operator delete, which may hand the widget to the application instead of destroying it. app_ is
 * null outside a session, so it is tested before use.
 */
#include "WWidget.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "web/DragDrop.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace webui {
namespace {

// Widgets built outside a session (unit tests) still get unique ids.
std::string detachedId() {
  // Atomic, so threads building widgets at the same time draw different numbers; the first id is
  // x1.
  static std::atomic<unsigned long> counter{0};
  return "x" + std::to_string(++counter);
}

std::vector<std::string> splitClasses(const std::string& classes) {
  std::vector<std::string> names;
  std::istringstream in(classes);
  // Extraction skips runs of whitespace, so " a  b " gives a and b, and a blank text gives no
  // names.
  for (std::string name; in >> name;) names.push_back(name);
  return names;
}

std::string joinClasses(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ' ';
    joined += name;
  }
  return joined;
}

// Names the application gives attributes: letters, digits, '-', '_' and ':' only.
bool isAttributeName(std::string_view name) {
  if (name.empty()) return false;
  // The cast is needed because std::isalnum is undefined for negative values, which a plain char
  // can hold for non-ASCII bytes.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != ':') return false;
  return true;
}

}  // namespace

// writeTriggers leaves out signals without listeners, so the element must be drawn again before
// the browser reports this one.
void EventSignalBase::firstConnected() { owner_->repaint(); }

void registerJSignal(WWidget* owner, EventSignalBase* signal) { owner->jsignals_.push_back(signal); }
// jsignals_ does not own its signals, so one must be taken out before it dies or findSignal would
// follow a dangling pointer.
void unregisterJSignal(WWidget* owner, EventSignalBase* signal) { std::erase(owner->jsignals_, signal); }

WWidget::WWidget() : app_(WApplication::instance()) {
  id_ = app_ ? app_->allocateId() : detachedId();
  if (app_) app_->registerWidget(this);
}

WWidget::~WWidget() {
  // By now the derived parts are destroyed, but the members of this class still exist while the
  // children go.
  destroyChildren();
  if (app_) app_->unregisterWidget(this);
}

// A destroying delete runs before the destructor, so the application is asked while the widget is
// still whole. When it defers, nothing is destroyed or freed here. A unique_ptr<WWidget> that lets
// go of its widget comes this way too.
void WWidget::operator delete(WWidget* widget, std::destroying_delete_t) {
  WApplication* app = widget->app_;
  if (app && app->deferDeletion(widget)) return;
  // Gives the start of the complete object, which is the address to free. It must be taken before
  // the destructor runs, since the dynamic type is gone afterwards.
  void* memory = dynamic_cast<void*>(widget);
  widget->~WWidget();
  ::operator delete(memory);
}

void WWidget::destroyChildren() {
  // Children go last-first so that no child outlives the parent it points at.
  while (!children_.empty()) {
    // The child leaves the list before it is deleted at the end of this pass, so children_ never
    // shows a half-destroyed widget.
    std::unique_ptr<WWidget> child = std::move(children_.back());
    children_.pop_back();
    // Deletion of the child may be deferred past the end of this widget, so its link to the parent
    // is cut first.
    child->parent_ = nullptr;
  }
}

std::unique_ptr<WWidget> WWidget::removeFromParent() {
  if (!parent_) return nullptr;
  return parent_->release(this);
}

WWidget* WWidget::adopt(std::unique_ptr<WWidget> child, std::size_t index) {
  if (!child) return nullptr;
  if (child->parent_) child = child->removeFromParent();
  WWidget* raw = child.get();
  raw->parent_ = this;
  // The default index is the largest std::size_t, so it appends, as does any index past the end;
  // with three children, index 1 puts the new one second. Nothing here marks the widget for
  // drawing, which is left to the caller.
  if (index >= children_.size())
    children_.push_back(std::move(child));
  else
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  return raw;
}

std::unique_ptr<WWidget> WWidget::release(WWidget* child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [child](const auto& owned) { return owned.get() == child; });
  // A widget that is not a direct child gives null and changes nothing.
  if (it == children_.end()) return nullptr;
  std::unique_ptr<WWidget> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  // A pending append must not keep pointing at a child that has left.
  std::erase(appended_, child);
  // The hook sees the child already unlinked, but still alive because owned holds it.
  childReleased(child);
  repaint();
  return owned;
}

void WWidget::repaint() {
  dirtySelf_ = true;
  if (app_) app_->markDirty(this);
}

void WWidget::askPrepare() {
  if (app_) app_->askPrepare(this);
}

void WWidget::childAppended(WWidget* child) {
  if (!app_) return;
  // When a full redraw is already due, the child needs no separate append.
  if (!dirtySelf_) appended_.push_back(child);
  app_->markDirty(this);
}

void WWidget::setStyleClass(const std::string& classes) {
  // Adding a present class or removing an absent one usually ends here without a redraw. A stored
  // "a  b" is rejoined as "a b", though, which differs and does repaint.
  if (styleClass_ == classes) return;
  styleClass_ = classes;
  repaint();
}

void WWidget::addStyleClass(const std::string& name, bool) {
  auto names = splitClasses(styleClass_);
  for (const auto& added : splitClasses(name))
    if (std::find(names.begin(), names.end(), added) == names.end()) names.push_back(added);
  setStyleClass(joinClasses(names));
}

void WWidget::removeStyleClass(const std::string& name, bool) {
  auto names = splitClasses(styleClass_);
  // Removes each occurrence, so a name listed twice is gone after one call.
  for (const auto& removed : splitClasses(name)) std::erase(names, removed);
  setStyleClass(joinClasses(names));
}

void WWidget::toggleStyleClass(const std::string& name, bool add, bool force) {
  // The outcome follows add alone, not whether the class is set now.
  if (add)
    addStyleClass(name, force);
  else
    removeStyleClass(name, force);
}

bool WWidget::hasStyleClass(const std::string& name) const {
  // Whole names are compared: "btn" is not found in "btn-lg", and a name containing a space never
  // matches.
  auto names = splitClasses(styleClass_);
  return std::find(names.begin(), names.end(), name) != names.end();
}

void WWidget::setAttributeValue(const std::string& name, const std::string& value) {
  for (auto& [key, current] : attributes_) {
    if (key != name) continue;
    // An equal value costs no redraw. An empty value is stored like others and does not remove the
    // entry.
    if (current == value) return;
    current = value;
    repaint();
    return;
  }
  attributes_.emplace_back(name, value);
  repaint();
}

int WWidget::tabIndex() const {
  const std::string index = attributeValue("tabindex");
  // Unset, "0" and text that is not a number all give 0, the last because std::atoi does.
  return index.empty() ? 0 : std::atoi(index.c_str());
}

std::string WWidget::attributeValue(const std::string& name) const {
  for (const auto& [key, value] : attributes_)
    if (key == name) return value;
  // A missing attribute and one set to an empty text look the same to the caller.
  return {};
}

void WWidget::setToolTip(const std::string& text, TextFormat) {
  if (toolTip_ == text) return;
  toolTip_ = text;
  repaint();
}

// Passes the stored height along, so an override of resize receives both sizes whichever one
// changed.
void WWidget::setWidth(const WLength& width) { resize(width, height_); }

void WWidget::setHeight(const WLength& height) { resize(width_, height); }

void WWidget::resize(const WLength& width, const WLength& height) {
  width_ = width;
  height_ = height;
  repaint();
}

void WWidget::setMinimumSize(const WLength& width, const WLength& height) {
  minimumWidth_ = width;
  minimumHeight_ = height;
  repaint();
}

void WWidget::setMaximumSize(const WLength& width, const WLength& height) {
  maximumWidth_ = width;
  maximumHeight_ = height;
  repaint();
}

namespace {

// Index i must mean the same side here, in kMarginNames and in margins_: index 2 is left in all
// three.
constexpr Side kMarginSides[] = {Side::Top, Side::Bottom, Side::Left, Side::Right};
constexpr const char* kMarginNames[] = {"margin-top", "margin-bottom", "margin-left", "margin-right"};

}  // namespace

void WWidget::setMargin(const WLength& margin, WFlags<Side> sides) {
  // Sides not in the set keep their earlier margins.
  for (int i = 0; i < 4; ++i)
    if (sides.test(kMarginSides[i])) margins_[i] = margin;
  repaint();
}

WLength WWidget::margin(Side side) const {
  for (int i = 0; i < 4; ++i)
    if (side == kMarginSides[i]) return margins_[i];
  return WLength();
}

WCssDecorationStyle& WWidget::decorationStyle() {
  // Created on first use, so undecorated widgets carry no object. The callback captures this,
  // which holds because the widget owns the decoration.
  if (!decoration_) decoration_ = std::make_unique<WCssDecorationStyle>([this] { repaint(); });
  return *decoration_;
}

void WWidget::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  repaint();
}

bool WWidget::isVisible() const {
  // Hiding a parent leaves its children's own flags alone, so the whole chain has to be walked.
  for (const WWidget* w = this; w; w = w->parent_)
    if (w->hidden_) return false;
  return true;
}

void WWidget::setDisabled(bool disabled) {
  if (disabled_ == disabled) return;
  disabled_ = disabled;
  repaint();
}

bool WWidget::isEnabled() const {
  for (const WWidget* w = this; w; w = w->parent_)
    if (w->disabled_) return false;
  return true;
}

void WWidget::setInline(bool isInline) {
  if (inline_ == isInline) return;
  inline_ = isInline;
  repaint();
}

void WWidget::setFocus(bool focus) {
  // Sent as a command to the browser, with no redraw; passing false does nothing.
  if (focus && app_) app_->addCommand({"focus", id_});
}

void WWidget::setObjectName(const std::string& name) {
  WObject::setObjectName(name);
  repaint();
}

bool WWidget::isAttached() const {
  const WWidget* w = this;
  while (w->parent_) w = w->parent_;
  // Having a parent is not enough: in a subtree taken off the page, the topmost widget is not the
  // root.
  return w->isRoot_;
}

bool WWidget::isExposed() const {
  // Within a session the widget must also pass isWithinModal.
  return isAttached() && isVisible() && isEnabled() && (!app_ || app_->isWithinModal(this));
}

std::string WWidget::html() const {
  std::string out;
  render(out);
  return out;
}

void WWidget::setFormData(const std::vector<std::string>&) {}

EventSignalBase* WWidget::findSignal(std::string_view name) const {
  // The widget's own signals are searched first, so they win over a registered one of the same
  // name.
  for (const auto& signal : eventSignals_)
    if (signal->name() == name) return signal.get();
  for (EventSignalBase* signal : jsignals_)
    if (signal->name() == name) return signal;
  return nullptr;
}

std::string WWidget::styleText() const {
  std::string style;
  // Automatic lengths write nothing, which leaves them to the style sheet.
  if (!width_.isAuto()) style += "width:" + width_.cssText() + ";";
  if (!height_.isAuto()) style += "height:" + height_.cssText() + ";";
  const std::pair<const char*, const WLength*> limits[] = {{"min-width", &minimumWidth_},
                                                           {"min-height", &minimumHeight_},
                                                           {"max-width", &maximumWidth_},
                                                           {"max-height", &maximumHeight_}};
  for (const auto& [name, length] : limits)
    if (!length->isAuto()) style += std::string(name) + ":" + length->cssText() + ";";
  for (int i = 0; i < 4; ++i)
    if (!margins_[i].isAuto()) style += std::string(kMarginNames[i]) + ":" + margins_[i].cssText() + ";";
  if (decoration_) style += decoration_->cssText();
  // Follows the decoration, so a display value set earlier in this text cannot show a hidden
  // widget.
  if (hidden_) style += "display:none;";
  return style;
}

void WWidget::openTag(std::string& out, std::string_view tag, std::string_view extra) const {
  out += '<';
  out += tag;
  writeAttribute(out, "id", id_);
  std::string classes = themeClasses();
  if (!classes.empty() && !styleClass_.empty()) classes += ' ';
  classes += styleClass_;
  if (!classes.empty()) writeAttribute(out, "class", classes);
  // styleText comes after extraStyle, so a size set on the widget wins over the subclass's
  // declaration.
  std::string style = extraStyle() + styleText();
  // The kit's own declarations (size, hiding) come last, so they win over the screen's.
  std::string userStyle = attributeValue("style");
  // An attribute value of "color:red" gets its missing semicolon here, or it would run into the
  // first declaration of the kit.
  if (!userStyle.empty() && userStyle.back() != ';' && !style.empty()) userStyle += ';';
  if (!style.empty() || !userStyle.empty()) writeAttribute(out, "style", userStyle + style);
  if (!toolTip_.empty()) writeAttribute(out, "title", toolTip_);
  if (!objectName().empty()) writeAttribute(out, "data-name", objectName());
  // The style attribute was merged above, and HTML ignores a second one. The name check keeps out
  // spaces, quotes and '=', which would end a name early.
  for (const auto& [name, value] : attributes_)
    if (isAttributeName(name) && name != "style" && !name.starts_with("on") && !name.starts_with("hx-"))
      writeAttribute(out, name, value);
  if (dragDrop_) dragDrop_->writeAttributes(out);
  addTagAttributes(out);
  writeTriggers(out);
  out += extra;
  out += '>';
}

void WWidget::addTagAttributes(std::string&) const {}

void WWidget::acceptDrops(const std::string& mimeType, const std::string& hoverStyleClass) {
  // One DragDrop serves both roles, so a widget can accept drops and be a drag source at once.
  if (!dragDrop_) dragDrop_ = std::make_unique<DragDrop>(this);
  dragDrop_->accept(mimeType, hoverStyleClass);
  repaint();
}

void WWidget::stopAcceptDrops(const std::string& mimeType) {
  // A type that was not accepted changes nothing and causes no redraw.
  if (!dragDrop_ || !dragDrop_->accepts(mimeType)) return;
  dragDrop_->stopAccepting(mimeType);
  repaint();
}

void WWidget::dropEvent(WDropEvent) {}

void WWidget::setDragSource(const std::string& mimeType, WWidget* dragWidget, bool dragWidgetOnly,
                            WObject* sourceObject, bool rows) {
  if (!dragDrop_) dragDrop_ = std::make_unique<DragDrop>(this);
  dragDrop_->setSource(mimeType, dragWidget, dragWidgetOnly, sourceObject, rows);
  repaint();
}

void WWidget::clearDragSource() {
  if (!dragDrop_ || !dragDrop_->isSource()) return;
  dragDrop_->clearSource();
  repaint();
}

WObject* WWidget::dragSourceObject(int, int) {
  WObject* source = dragDrop_ ? dragDrop_->sourceObject() : nullptr;
  // Without an explicit source object, the widget itself is named as the source.
  return source ? source : this;
}

// Plain widgets have no rows, so the row and generation are dropped here; item views override this
// to use them.
void WWidget::dropped(const WDropEvent& event, int, int) { dropEvent(event); }

void WWidget::writeTriggers(std::string& out) const {
  std::string triggers;
  std::string keys;
  for (const auto& signal : eventSignals_) {
    // Signals made by scriptSignal have an empty trigger, so they are skipped even when connected.
    if (!signal->isConnected() || signal->trigger().empty()) continue;
    if (!triggers.empty()) triggers += ", ";
    triggers += signal->trigger();
    // Cuts the six characters of "webui:", so a signal named "webui:enter" adds "enter" to the
    // space-separated list.
    if (signal->name().starts_with("webui:")) keys += (keys.empty() ? "" : " ") + signal->name().substr(6);
  }
  if (triggers.empty()) return;
  // Without a session the address becomes "/_ev".
  writeAttribute(out, "hx-post", (app_ ? app_->deployPrefix() : std::string("/")) + "_ev");
  writeAttribute(out, "hx-trigger", triggers);
  // Tells htmx not to swap the response into this element.
  writeAttribute(out, "hx-swap", "none");
  writeAttribute(out, "data-ev", "1");
  if (!keys.empty()) writeAttribute(out, "data-keys", keys);
}

}  // namespace webui
