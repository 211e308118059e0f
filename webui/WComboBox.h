/*
 * Declares a form widget whose state is a list of strings and one index into it. Text access goes
 * through the index: reading looks up the current item, and writing searches for the text and
 * selects its position.
 */
#pragma once
// A drop-down list of texts, as Wt's WComboBox; activated(index) and sactivated(text)
// report the user's choice.

#include "WFormWidget.h"

namespace webui {

class WComboBox : public WFormWidget {
 public:
  WComboBox() {}

  void addItem(const std::string& text);
  void insertItem(int index, const std::string& text);
  void removeItem(int index);
  void setItemText(int index, const std::string& text);
  void clear();
  int count() const { return static_cast<int>(items_.size()); }
  std::string itemText(int index) const;
  int findText(const std::string& text) const;
  void setCurrentIndex(int index);
  int currentIndex() const { return current_; }
  // Empty when there is no current item, as itemText answers -1 with an empty string.
  std::string currentText() const { return itemText(current_); }
  Signal<int>& activated();
  Signal<std::string>& sactivated();

  std::string valueText() const override { return currentText(); }
  // A text not in the list clears the choice, because findText then returns -1.
  void setValueText(const std::string& text) override { setCurrentIndex(findText(text)); }
  void setFormData(const std::vector<std::string>& values) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "form-select"; }

 private:
  void watchChanges();

  std::vector<std::string> items_;
  // Either -1 or a valid position in items_; each change to the list has to keep it so.
  int current_ = -1;
  bool watching_ = false;
  Signal<int> activated_;
  Signal<std::string> sactivated_;
};

}  // namespace webui
