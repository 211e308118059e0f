#pragma once
// The drag-and-drop state of one widget: what it offers as a drag source (MIME type,
// the widget shown while dragging, the source object) and the MIME types it accepts
// with their hover style classes. Drawn as data-drag / data-drop attributes for
// static/webui-drag.js, which reports a drop as the widget's "drop" signal; the drop
// reaches the widget only when the named source is exposed and offers that type.

#include "../EventSignalBase.h"

#include <map>
#include <memory>
#include <string>

namespace webui {

class WObject;
class WWidget;

class DragDrop {
 public:
  explicit DragDrop(WWidget* owner);
  ~DragDrop();
  DragDrop(const DragDrop&) = delete;
  DragDrop& operator=(const DragDrop&) = delete;

  void setSource(const std::string& mimeType, WWidget* dragWidget, bool dragWidgetOnly, WObject* sourceObject,
                 bool rows);
  void clearSource() { mimeType_.clear(); }
  bool isSource() const { return !mimeType_.empty(); }
  const std::string& mimeType() const { return mimeType_; }
  WObject* sourceObject() const { return sourceObject_; }

  void accept(const std::string& mimeType, const std::string& hoverStyleClass) {
    accepted_[mimeType] = hoverStyleClass;
  }
  void stopAccepting(const std::string& mimeType) { accepted_.erase(mimeType); }
  bool accepts(const std::string& mimeType) const { return accepted_.count(mimeType) > 0; }
  bool isEmpty() const { return !isSource() && accepted_.empty(); }

  void writeAttributes(std::string& out) const;

 private:
  class DropSignal;
  void dropped(const EventData& data);

  WWidget* owner_;
  std::string mimeType_;
  std::string dragWidgetId_;
  bool dragWidgetOnly_ = false;
  bool rows_ = false;
  WObject* sourceObject_ = nullptr;
  std::map<std::string, std::string> accepted_;
  std::unique_ptr<EventSignalBase> signal_;
};

}  // namespace webui
