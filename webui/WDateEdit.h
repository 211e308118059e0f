#pragma once
// A date field, as Wt's WDateEdit: a line edit that holds the date as text in its format
// ("dd/MM/yyyy") and opens a month calendar drawn by the server when clicked. A day
// picked in the calendar sets the text and emits changed(); read-only still allows picking.

#include "JSignal.h"
#include "WDate.h"
#include "WLineEdit.h"

namespace webui {

class WDateEdit : public WLineEdit {
 public:
  WDateEdit();

  void setFormat(const std::string& format);
  const std::string& format() const { return format_; }
  // The date the text gives in the format; invalid when it gives none.
  WDate date() const;
  void setDate(const WDate& date);
  // Days before the bottom or after the top cannot be picked; a null date lifts the limit.
  void setBottom(const WDate& bottom);
  const WDate& bottom() const { return bottom_; }
  void setTop(const WDate& top);
  const WDate& top() const { return top_; }

  bool isPopupVisible() const { return open_; }
  void setHidden(bool hidden) override;
  void setDisabled(bool disabled) override;
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override { return "webui-dateedit"; }

 private:
  void onCalendar(const std::string& action);
  void openCalendar();
  void closeCalendar();
  void pick(const WDate& day);
  bool allowed(const WDate& day) const;
  void renderCalendar(std::string& out) const;

  std::string format_ = "dd/MM/yyyy";
  WDate bottom_;
  WDate top_;
  bool open_ = false;
  WDate shownMonth_;  // the first day of the month the calendar shows
  JSignal<std::string> calendarAction_;
};

}  // namespace webui
