#pragma once
// Base of every widget: a never-reused id, a parent that owns it, style classes,
// attributes, visibility, enabled state, tool tip and the browser signals. Each widget
// renders its own element by id; a change marks it for the next update batch.
//
// Ownership is Wt 4's: a parent owns its children, adding returns a raw pointer. Deleting
// a widget while its session is dispatching work defers the destruction to the end of
// that work item (the application's graveyard), so a slot may delete its own button.

#include "EventSignal.h"
#include "WCssDecorationStyle.h"
#include "WDropEvent.h"
#include "WFlags.h"
#include "WLength.h"
#include "WObject.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace webui {

class DragDrop;
class WApplication;

enum class TextFormat { XHTML, UnsafeXHTML, Plain };

class WWidget : public WObject {
 public:
  WWidget();
  ~WWidget() override;
  void operator delete(WWidget* widget, std::destroying_delete_t);

  const std::string& id() const { return id_; }
  WWidget* parent() const { return parent_; }
  std::unique_ptr<WWidget> removeFromParent();
  const std::vector<std::unique_ptr<WWidget>>& children() const { return children_; }

  void setStyleClass(const std::string& classes);
  const std::string& styleClass() const { return styleClass_; }
  void addStyleClass(const std::string& name, bool force = false);
  void removeStyleClass(const std::string& name, bool force = false);
  void toggleStyleClass(const std::string& name, bool add, bool force = false);
  bool hasStyleClass(const std::string& name) const;

  // Attributes whose names start with "on" (inline scripts) or "hx-" are kept but never
  // drawn: pages run no inline script.
  void setAttributeValue(const std::string& name, const std::string& value);
  std::string attributeValue(const std::string& name) const;
  void setToolTip(const std::string& text, TextFormat format = TextFormat::Plain);
  // The widget's place in the keyboard's tab order, as Wt's: -1 keeps it out, 0 the page's
  // order, a positive number before those. Unset, the browser's own rule applies.
  virtual void setTabIndex(int index) { setAttributeValue("tabindex", std::to_string(index)); }
  int tabIndex() const;
  // Keeps the browser's own menu off a right-click anywhere on the widget (the glue's
  // "no context menu" behaviour, in place of an inline oncontextmenu script).
  void preventBrowserContextMenu(bool prevent = true) { setAttributeValue("data-noctx", prevent ? "1" : ""); }
  const std::string& toolTip() const { return toolTip_; }
  void setWidth(const WLength& width);
  void setHeight(const WLength& height);
  // setWidth and setHeight come here too, as in Wt.
  virtual void resize(const WLength& width, const WLength& height);
  WLength width() const { return width_; }
  WLength height() const { return height_; }
  void setMinimumSize(const WLength& width, const WLength& height);
  void setMaximumSize(const WLength& width, const WLength& height);
  WLength minimumWidth() const { return minimumWidth_; }
  WLength minimumHeight() const { return minimumHeight_; }
  WLength maximumWidth() const { return maximumWidth_; }
  WLength maximumHeight() const { return maximumHeight_; }
  // The outer margin of the given sides (automatic: the style sheet's).
  void setMargin(const WLength& margin, WFlags<Side> sides = AllSides);
  WLength margin(Side side) const;
  WCssDecorationStyle& decorationStyle();

  virtual void setHidden(bool hidden);
  bool isHidden() const { return hidden_; }
  void show() { setHidden(false); }
  void hide() { setHidden(true); }
  bool isVisible() const;  // this and every ancestor shown
  virtual void setDisabled(bool disabled);
  void enable() { setDisabled(false); }
  void disable() { setDisabled(true); }
  bool isDisabled() const { return disabled_; }
  bool isEnabled() const;  // this and every ancestor enabled
  virtual void setInline(bool isInline);
  bool isInline() const { return inline_; }
  virtual void setFocus(bool focus = true);
  void setObjectName(const std::string& name) override;

  // Under the application's root.
  bool isAttached() const;
  // Attached, visible and enabled: may receive events and form values.
  bool isExposed() const;

  std::string html() const;
  // Writes the widget's whole element, its id on the outer tag.
  virtual void render(std::string& out) const = 0;
  // A value the browser sent for this widget; never marks the widget for re-rendering.
  virtual void setFormData(const std::vector<std::string>& values);
  EventSignalBase* findSignal(std::string_view name) const;
  // A signal our static scripts fire with webui.emit(element, name, ...); it renders no
  // trigger and belongs to this widget, so a helper that acts on a widget it does not own
  // (a suggestion popup on its edits) never outlives the signal it listens to.
  template <class E>
  EventSignal<E>& scriptSignal(const std::string& name) {
    return eventSignal<E>(("js:" + name).c_str(), "");
  }

  // Drops of drags with this MIME type reach dropEvent; the hover class marks the widget
  // while such a drag is over it.
  void acceptDrops(const std::string& mimeType, const std::string& hoverStyleClass = {});
  void stopAcceptDrops(const std::string& mimeType);

 protected:
  virtual void dropEvent(WDropEvent event);
  // Kit side of drags: this widget as a drag source (rows: only its [data-r] rows start
  // a drag), and the drop as it arrives with the item view rows under the mouse.
  void setDragSource(const std::string& mimeType, WWidget* dragWidget, bool dragWidgetOnly, WObject* sourceObject,
                     bool rows = false);
  void clearDragSource();
  // The object a drop names as its source; item views select the dragged row first.
  virtual WObject* dragSourceObject(int row, int generation);
  virtual void dropped(const WDropEvent& event, int row, int generation);

  // Marks the widget for re-rendering with the next batch.
  void repaint();
  // Runs prepareRender() once before the next batch (or page) is drawn.
  void askPrepare();
  virtual void prepareRender() {}
  // Opens the outer tag with id, classes, styles, attributes and connected triggers;
  // extra is appended inside the tag as it stands (already escaped).
  void openTag(std::string& out, std::string_view tag, std::string_view extra = {}) const;
  virtual void addTagAttributes(std::string& out) const;
  virtual std::string extraStyle() const { return {}; }
  // Classes of the Bootstrap theme, written before the widget's own style classes.
  virtual std::string themeClasses() const { return {}; }
  // Records a child added at the end, sent as an append instead of a re-render.
  void childAppended(WWidget* child);
  virtual bool hasFormValue() const { return false; }

  WWidget* adopt(std::unique_ptr<WWidget> child, std::size_t index = static_cast<std::size_t>(-1));
  std::unique_ptr<WWidget> release(WWidget* child);
  virtual void childReleased(WWidget*) {}
  void destroyChildren();

  template <class E>
  EventSignal<E>& eventSignal(const char* name, const char* trigger) {
    for (auto& signal : eventSignals_)
      if (signal->name() == name) return static_cast<EventSignal<E>&>(*signal);
    eventSignals_.push_back(std::make_unique<EventSignal<E>>(this, name, trigger));
    return static_cast<EventSignal<E>&>(*eventSignals_.back());
  }

  WApplication* app() const { return app_; }

 private:
  friend class WApplication;
  friend class Renderer;
  friend void registerJSignal(WWidget*, EventSignalBase*);
  friend void unregisterJSignal(WWidget*, EventSignalBase*);
  friend class EventSignalBase;
  friend class DragDrop;

  void writeTriggers(std::string& out) const;
  std::string styleText() const;

  WApplication* app_;
  std::string id_;
  WWidget* parent_ = nullptr;
  std::vector<std::unique_ptr<WWidget>> children_;
  std::vector<std::unique_ptr<EventSignalBase>> eventSignals_;
  std::vector<EventSignalBase*> jsignals_;
  std::string styleClass_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::string toolTip_;
  WLength width_;
  WLength height_;
  WLength minimumWidth_;
  WLength minimumHeight_;
  WLength maximumWidth_;
  WLength maximumHeight_;
  WLength margins_[4];  // top, bottom, left, right
  std::unique_ptr<WCssDecorationStyle> decoration_;
  std::unique_ptr<DragDrop> dragDrop_;
  bool hidden_ = false;
  bool disabled_ = false;
  bool inline_ = false;
  bool isRoot_ = false;

  // Update state, kept by the renderer.
  bool dirtySelf_ = false;
  bool inDirtySet_ = false;
  std::vector<WWidget*> appended_;
};

}  // namespace webui
