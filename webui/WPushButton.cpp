/*
 * Setters change the state and repaint, and render then draws either a button element or, once a
 * link is set, an anchor. Menu opening and check toggling are handlers on clicked(), each
 * connected at most once and reading the current state when the click comes. The class list is
 * worked out anew from the style class, menu, checked state and link.
 */
#include "WPushButton.h"

#include "HtmlEscape.h"
#include "WPopupMenu.h"
#include "WText.h"

#include <sstream>

namespace webui {

WPushButton::WPushButton() = default;

WPushButton::WPushButton(const std::string& text, TextFormat format) : text_(text), format_(format) {}

WPushButton::~WPushButton() = default;

void WPushButton::setMenu(std::unique_ptr<WPopupMenu> menu) {
  menu_ = std::move(menu);
  repaint();
  // The handler stays connected for good and looks up menu_ at each click, so replacing the menu
  // needs no second connection; two of them would open and close it in one click.
  if (opensMenu_) return;
  opensMenu_ = true;
  clicked().connect([this] {
    if (!menu_) return;
    if (menu_->isHidden())
      menu_->popup(this);
    else
      menu_->hide();
  });
}

void WPushButton::setCheckable(bool checkable) {
  // The check is cleared here while checkable_ still holds, because a button that is not checkable
  // ignores setChecked. No signal is emitted.
  if (!checkable && checked_) {
    checked_ = false;
    repaint();
  }
  checkable_ = checkable;
  if (!checkable_ || togglesOnClick_) return;
  togglesOnClick_ = true;
  clicked().connect([this] {
    // The connection outlives setCheckable(false), so the handler has to test the flag itself.
    if (!checkable_) return;
    // The signal below is picked by the state after the flip: an unchecked button becomes checked
    // and emits checked().
    setChecked(!checked_);
    (checked_ ? checkedSignal_ : unCheckedSignal_).emit();
  });
}

void WPushButton::setChecked(bool checked) {
  if (!checkable_ || checked_ == checked) return;
  checked_ = checked;
  repaint();
}

void WPushButton::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  repaint();
}

void WPushButton::setIcon(const WLink& link) {
  icon_ = link;
  repaint();
}

void WPushButton::setLink(const WLink& link) {
  link_ = link;
  // The URL is written into the markup, so the callback must repaint for a new one to reach the
  // page.
  linkWatch_.watch(link_, [this] { repaint(); });
  repaint();
}

void WPushButton::setDefault(bool enabled) {
  default_ = enabled;
  repaint();
}

namespace {

// Whether one of the classes gives the button its look (a colour, a link or the close
// cross); sizes such as "btn-sm" do not. As Wt's theme, the kit adds its own look only
// when the screen gave none, so a colour the screen adds later is never covered by it.
bool hasButtonLook(const std::string& styleClass) {
  static const std::string looks[] = {"btn-primary", "btn-secondary", "btn-success", "btn-info",
                                      "btn-warning", "btn-danger",    "btn-light",   "btn-dark",
                                      "btn-link",    "btn-default",   "btn-close"};
  // Splits at white space and compares whole names: "btn-sm btn-danger" passes over the size and
  // matches the colour.
  std::istringstream names(styleClass);
  for (std::string name; names >> name;) {
    if (name.starts_with("btn-outline-")) return true;
    for (const std::string& look : looks)
      if (name == look) return true;
  }
  return false;
}

}  // namespace

std::string WPushButton::themeClasses() const {
  std::string classes = "btn";
  // A default button whose style class holds "btn-danger" therefore gets no "btn-primary".
  if (!hasButtonLook(styleClass())) classes += default_ ? " btn-primary" : " btn-secondary";
  if (menu_) classes += " dropdown-toggle";
  if (checked_) classes += " active";
  // An anchor has no disabled attribute, so a disabled link shows its state through this class.
  if (!link_.isNull() && !isEnabled()) classes += " disabled";
  return classes;
}

void WPushButton::render(std::string& out) const {
  // A link takes precedence: the menu and pressed attributes below are not written for it.
  if (!link_.isNull()) return renderLink(out);
  std::string extra = " type=\"button\"";
  if (!isEnabled()) extra += " disabled";
  if (menu_) extra += " aria-haspopup=\"true\"";
  if (checkable_) extra += checked_ ? " aria-pressed=\"true\"" : " aria-pressed=\"false\"";
  openTag(out, "button", extra);
  renderContents(out);
  out += "</button>";
}

void WPushButton::renderLink(std::string& out) const {
  std::string extra = " role=\"button\"";
  // Leaving out href is what keeps the browser from following a disabled link.
  if (isEnabled())
    extra += " href=\"" + escapeHtml(link_.url()) + "\"";
  else
    extra += " aria-disabled=\"true\"";
  // With noopener the new page gets no window.opener handle to this one.
  if (link_.target() == LinkTarget::NewWindow) extra += " target=\"_blank\" rel=\"noopener\"";
  openTag(out, "a", extra);
  renderContents(out);
  out += "</a>";
}

void WPushButton::renderContents(std::string& out) const {
  if (!icon_.isNull()) out += "<img src=\"" + escapeHtml(icon_.url()) + "\" alt=\"\"> ";
  out += WText::markup(text_, format_);
}

}  // namespace webui
