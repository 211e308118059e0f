/*
 * Assembles the common frame of the search dialogs and leaves the model, the columns and the
 * meaning of a choice to the caller. Build fills the contents and FooterButton adds to the footer,
 * both passing ownership of the widgets to the dialog, so the returned pointers are not to be
 * deleted.
 */
#include "qmk_search_parts.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WPushButton.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>

namespace qmk_search_parts {

webui::WTableView* Build(webui::WDialog& dialog, std::unique_ptr<webui::WToolBar> toolbar,
                         const std::string& table_name, const std::function<void()>& choose) {
  dialog.contents()->addWidget(std::move(toolbar));
  auto table = std::make_unique<webui::WTableView>();
  table->setWidth(webui::WLength(640));
  table->setHeight(webui::WLength(440));
  table->setAlternatingRowColors(true);
  table->setSelectionMode(webui::SelectionMode::Extended);
  table->setDragEnabled(false);
  table->setObjectName(table_name);
  webui::WTableView* view = dialog.contents()->addWidget(std::move(table));
  // The clicked index is dropped: `choose` takes no argument and has to read the table's selection
  // itself. The callback is captured by copy, since the caller's function object may be a
  // temporary.
  view->doubleClicked().connect([choose](const webui::WModelIndex&, const webui::WMouseEvent&) { choose(); });
  dialog.contents()->escapePressed().connect([&dialog] { dialog.reject(); });
  dialog.contents()->enterPressed().connect([choose] { choose(); });
  return view;
}

webui::WPushButton* FooterButton(webui::WDialog& dialog, const std::string& text, const std::string& icon,
                                 const std::string& name, const std::function<void()>& click) {
  // The text is translated here, so callers pass the untranslated label.
  auto* button = dialog.footer()->addNew<webui::WPushButton>(qmk_loc(*qmk_app::instance(), text));
  if (!icon.empty()) button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  button->clicked().connect([click] { click(); });
  return button;
}

}  // namespace qmk_search_parts
