/*
 * Builds a modal box from an icon view, a text and a row of footer buttons. A mask of
 * StandardButton values is matched against a fixed table, and each match becomes a push button
 * remembered in buttons_ beside the result it stands for. A click stores that result, emits it and
 * closes the dialog, after which buttonResult() still holds it. The blocking show() runs this
 * whole path on a local box.
 */
#include "WMessageBox.h"

#include "WContainerWidget.h"
#include "WLocalizedStrings.h"
#include "WPushButton.h"
#include "WText.h"

namespace webui {
namespace {

struct ButtonText {
  StandardButton button;
  const char* key;   // the kit's key of the text in the localized strings
  const char* text;  // without a translation
};

// In Wt's order of the footer.
constexpr ButtonText kButtons[] = {
    {StandardButton::Ok, "webui.WMessageBox.Ok", "Ok"},
    {StandardButton::Yes, "webui.WMessageBox.Yes", "Yes"},
    {StandardButton::YesAll, "webui.WMessageBox.YesToAll", "Yes to All"},
    {StandardButton::Retry, "webui.WMessageBox.Retry", "Retry"},
    {StandardButton::No, "webui.WMessageBox.No", "No"},
    {StandardButton::NoAll, "webui.WMessageBox.NoToAll", "No to All"},
    {StandardButton::Abort, "webui.WMessageBox.Abort", "Abort"},
    {StandardButton::Ignore, "webui.WMessageBox.Ignore", "Ignore"},
    {StandardButton::Cancel, "webui.WMessageBox.Cancel", "Cancel"},
};

const char* iconClass(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return "webui-icon webui-icon-information";
    case Icon::Warning:
      return "webui-icon webui-icon-warning";
    case Icon::Critical:
      return "webui-icon webui-icon-critical";
    case Icon::Question:
      return "webui-icon webui-icon-question";
    case Icon::None:
      break;
  }
  return "webui-icon";
}

}  // namespace

// The members are initialised in the order the header declares them, so the icon view is added to
// the contents before the text.
WMessageBox::WMessageBox(const std::string& caption, const std::string& text, Icon icon, StandardButton buttons)
    : WDialog(caption), iconView_(contents()->addNew<WText>()), text_(contents()->addNew<WText>(text)) {
  contents()->addStyleClass("webui-msgbox");
  text_->setStyleClass("webui-msgbox-text");
  setIcon(icon);
  setStandardButtons(buttons);
}

void WMessageBox::setText(const std::string& text) { text_->setText(text); }

std::string WMessageBox::text() const { return text_->text(); }

void WMessageBox::setIcon(Icon icon) {
  icon_ = icon;
  iconView_->setStyleClass(iconClass(icon));
  iconView_->setHidden(icon == Icon::None);
}

// Replaces every button, including those made by addButton(), since both kinds are kept in
// buttons_. The table sets the order, not the bit values: Retry (16) comes before No (4). The mask
// Ok | Cancel is 1 | 256 = 257 and yields those two buttons; None leaves the footer without any.
void WMessageBox::setStandardButtons(StandardButton buttons) {
  for (auto& [result, button] : buttons_) footer()->removeWidget(button);
  buttons_.clear();
  for (const auto& entry : kButtons)
    if (hasButton(buttons, entry.button)) addButton(localizedText(entry.key, entry.text), entry.button);
}

WPushButton* WMessageBox::addButton(const std::string& text, StandardButton result) {
  auto* button = footer()->addNew<WPushButton>(text);
  // The first button becomes the default one, so this test has to come before the new entry is
  // stored.
  if (buttons_.empty()) button->setDefault(true);
  buttons_.emplace_back(result, button);
  // The result is stored before the signal is emitted, so a slot that reads buttonResult() sees
  // the new value. Cancel and No also end in accept(): callers tell the buttons apart by the
  // result.
  button->clicked().connect([this, result] {
    buttonResult_ = result;
    buttonClicked_.emit(result);
    accept();
  });
  return button;
}

// Compares for equality, not by bits, so a combined mask does not find its single buttons. With
// duplicates the one added first is returned.
WPushButton* WMessageBox::button(StandardButton which) const {
  for (const auto& [result, button] : buttons_)
    if (result == which) return button;
  return nullptr;
}

StandardButton WMessageBox::show(const std::string& caption, const std::string& text, StandardButton buttons) {
  WMessageBox box(caption, text, Icon::Information, buttons);
  box.exec();
  return box.buttonResult();
}

}  // namespace webui
