/*
 * Keeps a list of radio buttons with ids and passes on the user's choice. Adding a button stores
 * an entry that also holds the subscription to its change signal, so dropping the entry ends the
 * subscription. The checked state is not stored here: queries ask the buttons in the order they
 * were added. Entries are raw pointers, so a button must leave the group before it is destroyed.
 */
#include "WButtonGroup.h"

#include "WRadioButton.h"

#include <algorithm>
#include <atomic>

namespace webui {

WButtonGroup::WButtonGroup() {
  // Shared by all groups and atomic, so groups made on different threads still get distinct names.
  static std::atomic<unsigned long> counter{0};
  name_ = "webui-group-" + std::to_string(++counter);
}

WButtonGroup::~WButtonGroup() {
  for (const Entry& entry : buttons_) {
    entry.button->group_ = nullptr;
    entry.button->repaint();
  }
}

void WButtonGroup::addButton(WRadioButton* button, int id) {
  if (!button || button->group_ == this) return;
  // A button belongs to one group at a time; leaving the old one also ends its subscription there.
  if (button->group_) button->group_->removeButton(button);
  // Counted before the entry is stored, so the first button gets 0.
  int assigned = id == -1 ? count() : id;
  // The browser unchecks the group's other inputs itself; their values ride with this event.
  auto connection = button->changed().connect([this, button] {
    if (button->isChecked()) checkedChanged_.emit(button);
  });
  buttons_.push_back({button, assigned, connection});
  button->group_ = this;
  button->repaint();
  // Must follow push_back, so that the newcomer stays checked and the earlier choice is dropped.
  if (button->isChecked()) setCheckedButton(button);
}

void WButtonGroup::removeButton(WRadioButton* button) {
  auto removed = std::erase_if(buttons_, [button](const Entry& entry) { return entry.button == button; });
  if (removed == 0) return;
  button->group_ = nullptr;
  button->repaint();
}

std::vector<WRadioButton*> WButtonGroup::buttons() const {
  std::vector<WRadioButton*> list;
  for (const Entry& entry : buttons_) list.push_back(entry.button);
  return list;
}

WRadioButton* WButtonGroup::button(int id) const {
  for (const Entry& entry : buttons_)
    if (entry.id == id) return entry.button;
  return nullptr;
}

int WButtonGroup::id(const WRadioButton* button) const {
  for (const Entry& entry : buttons_)
    if (entry.button == button) return entry.id;
  return -1;
}

WRadioButton* WButtonGroup::checkedButton() const {
  for (const Entry& entry : buttons_)
    if (entry.button->isChecked()) return entry.button;
  return nullptr;
}

int WButtonGroup::checkedId() const { return id(checkedButton()); }

void WButtonGroup::setCheckedButton(WRadioButton* button) {
  for (const Entry& entry : buttons_) entry.button->setCheckedState(entry.button == button);
}

int WButtonGroup::selectedButtonIndex() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].button->isChecked()) return static_cast<int>(i);
  return -1;
}

void WButtonGroup::setSelectedButtonIndex(int index) {
  // An index is a position in the list, not an id; one out of range becomes null and unchecks all.
  WRadioButton* chosen = index >= 0 && index < count() ? buttons_[static_cast<std::size_t>(index)].button : nullptr;
  setCheckedButton(chosen);
}

}  // namespace webui
