/*
 * Shows one object's activity log in a modal dialog. The activity table object creates the view,
 * which is placed in the body and then filled for object_id before exec() blocks.
 */
#include "qmk_dlg_viewobj_log.h"

#include <webserver/admin/varn_UsrActivity_Table.h>
#include <webserver/dialogs/qmk_loc_current.h>

#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WTableView.h>

qmk_dlg_viewobj_log::qmk_dlg_viewobj_log(const std::string& object_id_, const std::string& title)
    : webui::WDialog(title), object_id(object_id_) {
  setObjectName("object_log_dialog");
}

qmk_dlg_viewobj_log::~qmk_dlg_viewobj_log() = default;

int qmk_dlg_viewobj_log::ShowDialog() {
  resize(webui::WLength(960), webui::WLength(680));
  auto* box = contents()->addNew<webui::WContainerWidget>();
  box->setHeight(webui::WLength(550));
  // The view is moved into the body, but the table object stays in a member so that it lasts while
  // the dialog runs.
  activity_table = std::make_unique<varn_UsrActivity_Table>();
  auto table = activity_table->CreateView();
  table->resize(webui::WLength(900), webui::WLength(500));
  box->addWidget(std::move(table));
  activity_table->Populate("", object_id, "");
  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setObjectName("object_log_close");
  close->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  close->clicked().connect([this] { reject(); });
  // Enter ends the dialog the same way as the close button, so both give a result of 0.
  contents()->enterPressed().connect([this] { reject(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}
