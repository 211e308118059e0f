/*
 * Shows an item's information tree in a modal dialog and passes the filter box's text on to the
 * tree.
 */
#include "qmk_dlg_fsitem_sysview.h"

#include "varn_fsitem_info_tree.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WToolBar.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

qmk_dlg_fsitem_sysview::qmk_dlg_fsitem_sysview(varn_item* item_, const std::string& title)
    : webui::WDialog(title), item(item_) {
  setObjectName("sysview_dialog");
}

// Defined here, where varn_fsitem_info_tree is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
qmk_dlg_fsitem_sysview::~qmk_dlg_fsitem_sysview() = default;

// Adds the widgets on every call, so use one object per showing. The button and Enter both reject,
// which makes the result 0.
int qmk_dlg_fsitem_sysview::ShowDialog() {
  setWidth(webui::WLength(600));
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  contents()->setHeight(webui::WLength(500));
  auto toolbar = std::make_unique<webui::WToolBar>();
  filter_edit = toolbar->addWidget(std::make_unique<webui::WLineEdit>(), webui::AlignmentFlag::Right);
  filter_edit->setObjectName("sysview_filter");
  filter_edit->setPlaceholderText(qmk_loc_current("Escriba filtro..."));
  filter_edit->setWidth(webui::WLength(220));
  // On key release the box already holds the new character, so text() is current.
  filter_edit->keyWentUp().connect([this] { Handle_SearchBoxEdited(); });
  info_tree = std::make_unique<varn_fsitem_info_tree>(item);
  auto tree = info_tree->CreateView();
  tree->setHeight(webui::WLength(480));
  // The view is created first, then filled, and only afterwards handed to the layout.
  info_tree->PopulateItem();
  layout->addWidget(std::move(toolbar), 0);
  layout->addWidget(std::move(tree), 0);
  close_button = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close_button->setObjectName("sysview_close");
  close_button->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  close_button->clicked().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { reject(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

void qmk_dlg_fsitem_sysview::Handle_SearchBoxEdited() {
  // Runs on each key release without a delay; an emptied box passes empty text.
  if (filter_edit && info_tree) info_tree->SetFilter(filter_edit->text());
}
