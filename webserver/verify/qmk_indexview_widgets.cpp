/*
 * Small button, toolbar and text helpers. A button's "active" style class is its pressed state:
 * SetChecked writes it together with aria-pressed, and IsChecked reads only the class.
 */
#include "qmk_indexview_widgets.h"

#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WToolBar.h>

void SetCheckable(webui::WPushButton* button) {
  if (button) button->setAttributeValue("aria-pressed", "false");
}

void SetChecked(webui::WPushButton* button, bool checked) {
  if (!button) return;
  button->toggleStyleClass("active", checked);
  button->setAttributeValue("aria-pressed", checked ? "true" : "false");
}

bool IsChecked(const webui::WPushButton* button) { return button && button->hasStyleClass("active"); }

void ReplacePlaceholder(std::string& text, const std::string& placeholder, const std::string& value) {
  // Without a match find returns npos and the text stays as it is; replace would throw
  // out_of_range for that position.
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

void AddSeparator(webui::WToolBar* toolbar) {
  auto separator = std::make_unique<webui::WContainerWidget>();
  separator->setStyleClass("vr mx-1");
  toolbar->addWidget(std::move(separator));
}

void SetEnabled(webui::WPushButton* button, bool enabled) {
  if (button) button->setDisabled(!enabled);
}
