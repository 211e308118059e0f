#include "WMessageBox.h"

#include "WContainerWidget.h"
#include "WPushButton.h"
#include "WText.h"

namespace webui {
namespace {

struct ButtonText {
  StandardButton button;
  const char* text;
};

// In Wt's order of the footer.
constexpr ButtonText kButtons[] = {
    {StandardButton::Ok, "Ok"},       {StandardButton::Yes, "Yes"},       {StandardButton::YesAll, "Yes to All"},
    {StandardButton::Retry, "Retry"}, {StandardButton::No, "No"},         {StandardButton::NoAll, "No to All"},
    {StandardButton::Abort, "Abort"}, {StandardButton::Ignore, "Ignore"}, {StandardButton::Cancel, "Cancel"},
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

void WMessageBox::setStandardButtons(StandardButton buttons) {
  for (auto& [result, button] : buttons_) footer()->removeWidget(button);
  buttons_.clear();
  for (const auto& [button, text] : kButtons)
    if (hasButton(buttons, button)) addButton(text, button);
}

WPushButton* WMessageBox::addButton(const std::string& text, StandardButton result) {
  auto* button = footer()->addNew<WPushButton>(text);
  if (buttons_.empty()) button->setDefault(true);
  buttons_.emplace_back(result, button);
  button->clicked().connect([this, result] {
    buttonResult_ = result;
    buttonClicked_.emit(result);
    accept();
  });
  return button;
}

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
