/*
 * Shows the variables table in a modal dialog, filled once when the dialog opens, with a single
 * button that closes it as rejected.
 */
#include "qmk_dlg_var_wiz.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WVBoxLayout.h>

qmk_dlg_var_wiz::qmk_dlg_var_wiz(const std::string& title) : webui::WDialog(title) { setObjectName("var_wiz"); }

qmk_dlg_var_wiz::~qmk_dlg_var_wiz() = default;

bool qmk_dlg_var_wiz::ShowDialog(const std::string&, const std::string&) {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_var_wiz::ShowDialog");
  resize(webui::WLength(850), webui::WLength(600));
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  // create() must come before populate(), which writes into the table that create() makes. The
  // layout takes the scroll area, and the stretch of 1 lets it fill the dialog.
  layout->addWidget(table_.create(), 1);
  table_.populate();
  auto* close = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cerrar"));
  close->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  close->setObjectName("var_wiz_close");
  close->clicked().connect([this] { reject(); });
  return exec() == webui::DialogCode::Accepted;
}
