#pragma once
// Small pieces the screens and dialogs of this folder build alike: toolbar buttons bound to a
// screen's handler, and the rows and headings of their Bootstrap forms (WTemplate text).

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WPushButton.h>
#include <webui/WToolBar.h>

#include <memory>
#include <string>

// A button named `name` with the translated text and tool tip, calling `slot` of `screen`.
template <typename Screen>
webui::WPushButton* qmk_add_toolbar_button(Screen& screen, webui::WToolBar& bar, const char* name, const char* text,
                                           const char* icon, const char* tooltip, void (Screen::*slot)()) {
  qmk_app& app = *qmk_app::instance();
  auto button = std::make_unique<webui::WPushButton>(qmk_loc(app, text));
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  button->setToolTip(qmk_loc(app, tooltip));
  button->clicked().connect(screen.bindSafe(slot));
  return bar.addButton(std::move(button));
}

// A form row: the label "${label_<variable>}" for the widget "${<variable>}", with `content`
// (the widget by default) in the row's right cell.
std::string qmk_form_row(const std::string& variable, const std::string& content = "");
// A heading paragraph of a form around the text (template markup).
std::string qmk_form_heading(const std::string& text);
