/*
 * Describes a widget's drag-and-drop settings to the page as attributes and takes in the drops the
 * page reports. A drop event arrives at DropSignal, which hands it to DragDrop::dropped; that
 * checks the reported type and source against the state held on the server, asks the source widget
 * for the dragged object and passes a WDropEvent to the owner. A report that fails a check is
 * ignored without an error.
 */
#include "DragDrop.h"

#include "HtmlEscape.h"
#include "JSignal.h"
#include "WApplication.h"
#include "WWidget.h"

#include <nlohmann/json.hpp>

namespace webui {

// The glue's report of a drop: _a0 MIME type, _a1 source widget id, _a2.._a5 page and
// widget coordinates, _a6 modifier bits, _a7/_a8 target row and layout generation,
// _a9/_a10 source row and generation (-1 outside item views).
class DragDrop::DropSignal : public EventSignalBase {
 public:
  // Registers on construction and unregisters on destruction, so the registration does not outlive
  // the signal.
  DropSignal(WWidget* owner, DragDrop* target) : EventSignalBase(owner, "js:drop", std::string()), target_(target) {
    registerJSignal(owner, this);
  }
  ~DropSignal() override { unregisterJSignal(owner(), this); }
  // Drops go straight to target_ and not through connected slots, so the signal always counts as
  // connected.
  bool isConnected() const override { return true; }
  void processEvent(const EventData& data) override { target_->dropped(data); }

 private:
  DragDrop* target_;
};

namespace {

std::string argument(const EventData& data, int index) {
  const std::string* value = data.find("_a" + std::to_string(index));
  return value ? *value : std::string();
}

// Tells a missing or empty parameter from a real 0, which data.number alone would not: row 0 stays
// 0, an absent row gives -1.
int number(const EventData& data, int index, int fallback = -1) {
  const std::string* value = data.find("_a" + std::to_string(index));
  return value && !value->empty() ? data.number("_a" + std::to_string(index)) : fallback;
}

WMouseEvent mouseOf(const EventData& data) {
  const int modifiers = number(data, 6, 0);
  // EventData keeps only a reference to the list, so the list has to be a named local that
  // outlives it.
  ParameterList parameters = {{"_x", argument(data, 2)},
                              {"_y", argument(data, 3)},
                              {"_wx", argument(data, 4)},
                              {"_wy", argument(data, 5)},
                              {"_b", "0"}};
  // One bit for each key: 5 means shift and alt.
  if (modifiers & 1) parameters.emplace_back("_shift", "1");
  if (modifiers & 2) parameters.emplace_back("_ctrl", "1");
  if (modifiers & 4) parameters.emplace_back("_alt", "1");
  if (modifiers & 8) parameters.emplace_back("_meta", "1");
  return WMouseEvent::fromEvent(EventData(parameters));
}

}  // namespace

DragDrop::DragDrop(WWidget* owner) : owner_(owner), signal_(std::make_unique<DropSignal>(owner, this)) {}

DragDrop::~DragDrop() = default;

void DragDrop::setSource(const std::string& mimeType, WWidget* dragWidget, bool dragWidgetOnly, WObject* sourceObject,
                         bool rows) {
  mimeType_ = mimeType;
  // Keeps the id and not the pointer, so writing the attributes later does not touch the drag
  // widget.
  dragWidgetId_ = dragWidget ? dragWidget->id() : std::string();
  dragWidgetOnly_ = dragWidgetOnly;
  sourceObject_ = sourceObject;
  rows_ = rows;
}

void DragDrop::writeAttributes(std::string& out) const {
  if (isSource()) {
    writeAttribute(out, "data-drag", mimeType_);
    if (!dragWidgetId_.empty()) writeAttribute(out, "data-drag-widget", dragWidgetId_);
    if (dragWidgetOnly_) writeAttribute(out, "data-drag-only", "1");
    if (rows_) writeAttribute(out, "data-drag-rows", "1");
  }
  // Written as a JSON object that maps each accepted type to its hover class.
  if (!accepted_.empty()) writeAttribute(out, "data-drop", nlohmann::json(accepted_).dump());
}

// Only a drag the page could really make is delivered: an accepted type, from an exposed
// widget that offers exactly that type.
void DragDrop::dropped(const EventData& data) {
  const std::string mimeType = argument(data, 0);
  if (!accepts(mimeType)) return;
  WApplication* app = WApplication::instance();
  WWidget* source = app ? app->findWidget(argument(data, 1)) : nullptr;
  if (!source || !source->isExposed() || !source->dragDrop_ || source->dragDrop_->mimeType_ != mimeType) return;
  // The source widget resolves row and generation to an object; null means there is nothing to
  // deliver.
  WObject* sourceObject = source->dragSourceObject(number(data, 9), number(data, 10));
  if (!sourceObject) return;
  owner_->dropped(WDropEvent(sourceObject, mimeType, mouseOf(data)), number(data, 7), number(data, 8));
}

}  // namespace webui
