#pragma once
// A button, as Wt's WPushButton, with Bootstrap's classes; the default button is primary.
// A button with a menu opens it below itself when clicked, and closes it on a second click.
// A checkable button turns checked or unchecked on each click (drawn pressed, Bootstrap's
// "active", while checked) and says so by checked() and unChecked(). A button with a link
// is drawn as a link styled as a button, so the browser follows it (in a new window when
// the link says so).

#include "WFormWidget.h"
#include "WLink.h"
#include "web/LinkWatch.h"

#include <memory>

namespace webui {

class WPopupMenu;

class WPushButton : public WFormWidget {
 public:
  WPushButton();
  explicit WPushButton(const std::string& text, TextFormat format = TextFormat::Plain);
  ~WPushButton() override;

  void setText(const std::string& text);
  const std::string& text() const { return text_; }
  void setIcon(const WLink& link);
  void setLink(const WLink& link);
  const WLink& link() const { return link_; }
  void setDefault(bool enabled);
  bool isDefault() const { return default_; }
  void setMenu(std::unique_ptr<WPopupMenu> menu);
  WPopupMenu* menu() const { return menu_.get(); }
  void setCheckable(bool checkable);
  bool isCheckable() const { return checkable_; }
  // Sets the state without emitting checked() or unChecked(), as Wt does.
  void setChecked(bool checked = true);
  void setUnChecked() { setChecked(false); }
  bool isChecked() const { return checked_; }
  Signal<>& checked() { return checkedSignal_; }
  Signal<>& unChecked() { return unCheckedSignal_; }

  std::string valueText() const override { return text_; }
  void setValueText(const std::string& text) override { setText(text); }
  void render(std::string& out) const override;

 protected:
  std::string themeClasses() const override;

 private:
  void renderLink(std::string& out) const;
  void renderContents(std::string& out) const;

  std::string text_;
  TextFormat format_ = TextFormat::Plain;
  WLink icon_;
  WLink link_;
  LinkWatch linkWatch_;
  bool default_ = false;
  std::unique_ptr<WPopupMenu> menu_;  // drawn at the page's top level, not as a child
  bool opensMenu_ = false;
  bool checkable_ = false, checked_ = false, togglesOnClick_ = false;
  Signal<> checkedSignal_, unCheckedSignal_;
};

}  // namespace webui
