#pragma once
// Radio buttons of which at most one is checked, as Wt's WButtonGroup. A button added
// without an id gets its position in the group. The group does not own its buttons.

#include "Signal.h"
#include "WObject.h"

#include <string>
#include <vector>

namespace webui {

class WRadioButton;

class WButtonGroup : public WObject {
 public:
  WButtonGroup();
  ~WButtonGroup() override;

  void addButton(WRadioButton* button, int id = -1);
  void removeButton(WRadioButton* button);
  int count() const { return static_cast<int>(buttons_.size()); }
  std::vector<WRadioButton*> buttons() const;
  WRadioButton* button(int id) const;
  int id(const WRadioButton* button) const;

  WRadioButton* checkedButton() const;
  // The id of the checked button, -1 when none is.
  int checkedId() const;
  // Checks the button and unchecks the others; null unchecks all.
  void setCheckedButton(WRadioButton* button);
  int selectedButtonIndex() const;
  void setSelectedButtonIndex(int index);
  // After the user checked another button, with the button now checked.
  Signal<WRadioButton*>& checkedChanged() { return checkedChanged_; }

  // The name the group's inputs share in the page.
  const std::string& name() const { return name_; }

 private:
  struct Entry {
    WRadioButton* button;
    int id;
    boost::signals2::scoped_connection changed;
  };

  std::string name_;
  std::vector<Entry> buttons_;
  Signal<WRadioButton*> checkedChanged_;
};

}  // namespace webui
