/*
 * Holds the texts and the current index, and renders them as a select whose option values are the
 * item indexes. The browser sends such an index back, setFormData stores it, and the slot on the
 * change signal then reports it as index and as text. Setters called by the program repaint but
 * emit neither signal.
 */
#include "WComboBox.h"

#include "HtmlEscape.h"

#include <algorithm>
#include <charconv>

namespace webui {

void WComboBox::addItem(const std::string& text) { insertItem(count(), text); }

void WComboBox::insertItem(int index, const std::string& text) {
  // Any index is accepted: a negative one inserts at the front, one past the end appends.
  index = std::clamp(index, 0, count());
  items_.insert(items_.begin() + index, text);
  if (current_ < 0)
    current_ = 0;  // a select shows its first entry
  else if (index <= current_ && count() > 1)
    ++current_;
  repaint();
}

void WComboBox::removeItem(int index) {
  if (index < 0 || index >= count()) return;
  items_.erase(items_.begin() + index);
  // Removing the last of three items while it is current moves current_ from 2 to 1; removing the
  // only item leaves -1.
  if (current_ >= count()) current_ = count() - 1;
  repaint();
}

void WComboBox::setItemText(int index, const std::string& text) {
  if (index < 0 || index >= count()) return;
  items_[static_cast<std::size_t>(index)] = text;
  repaint();
}

void WComboBox::clear() {
  items_.clear();
  current_ = -1;
  repaint();
}

std::string WComboBox::itemText(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : std::string();
}

int WComboBox::findText(const std::string& text) const {
  for (int i = 0; i < count(); ++i)
    if (items_[static_cast<std::size_t>(i)] == text) return i;
  return -1;
}

void WComboBox::setCurrentIndex(int index) {
  // Any index out of range means no current item.
  int wanted = index >= 0 && index < count() ? index : -1;
  if (wanted == current_) return;
  current_ = wanted;
  repaint();
}

void WComboBox::watchChanges() {
  // The accessors call this each time, and a second connection would report each choice twice.
  if (watching_) return;
  watching_ = true;
  changed().connect([this] {
    activated_.emit(current_);
    sactivated_.emit(currentText());
  });
}

Signal<int>& WComboBox::activated() {
  watchChanges();
  return activated_;
}

Signal<std::string>& WComboBox::sactivated() {
  watchChanges();
  return sactivated_;
}

void WComboBox::setFormData(const std::vector<std::string>& values) {
  if (values.empty()) return;
  int index = -1;
  const std::string& value = values.front();
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
  // The whole value must be a number within the list; "2x", an empty value or a stale index past
  // the end leaves the choice as it was.
  if (error == std::errc() && end == value.data() + value.size() && index >= 0 && index < count()) current_ = index;
}

void WComboBox::render(std::string& out) const {
  std::string extra;
  addControlAttributes(extra, false);
  // Without a current item the browser would show (and send) the first one: the glue clears
  // the choice of a select marked so.
  if (current_ < 0 && count() > 0) extra += " data-none";
  openTag(out, "select", extra);
  for (int i = 0; i < count(); ++i) {
    out += "<option value=\"" + std::to_string(i) + "\"" + (i == current_ ? " selected>" : ">");
    appendEscaped(out, items_[static_cast<std::size_t>(i)]);
    out += "</option>";
  }
  out += "</select>";
}

}  // namespace webui
