/*
 * Links a user to a chosen set of entities, adding a check box for all entities to the two lists
 * of the base class. ShowDialog builds the widgets, fills both lists for the user's id and returns
 * while the dialog is still open. The result comes later, when the base class calls Save. While
 * the box is checked, the lists and move buttons are disabled and ButtonsFrozen keeps them so.
 */
#include "qmk_dlg_edit_add_entities.h"

#include "varn_single_entities_table.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMessageBox.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr int kWidth = 640;
constexpr int kListWidth = 560;
constexpr int kListHeight = 500;
constexpr const char* kViewAll = "view_all_entities";

}  // namespace

qmk_dlg_edit_add_entities::qmk_dlg_edit_add_entities(std::shared_ptr<qmv_user> user, const std::string& title)
    : qmk_dlg_move_lists(title, std::make_unique<varn_single_entities_table>(),
                         std::make_unique<varn_single_entities_table>()),
      user_(std::move(user)) {
  setObjectName("qmk_dlg_edit_add_entities");
}

// The setting is kept as text with "0" as the default; any value other than "1" counts as off.
bool qmk_dlg_edit_add_entities::ViewAllEntities() const {
  std::string value;
  user_->get_param(kViewAll, value, "0");
  return value == "1";
}

bool qmk_dlg_edit_add_entities::ShowDialog() {
  qmk_app& app = *qmk_app::instance();
  setWidth(webui::WLength(kWidth));
  auto* column = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  auto all = std::make_unique<webui::WCheckBox>(qmk_loc(app, "Asignar todas las entidades"));
  all->setObjectName("all_entities");
  all->setChecked(ViewAllEntities());
  all->clicked().connect(bindSafe([this](const webui::WMouseEvent&) { Handle_AllEntitiesClicked(); }));
  all_entities_ = column->addWidget(std::move(all), 0);
  auto row = std::make_unique<webui::WHBoxLayout>();
  BuildLists(*row, kListWidth, kListHeight);
  // The casts hold because the constructor passes two varn_single_entities_table objects to the
  // base class.
  static_cast<varn_single_entities_table&>(*available_).Populate(user_->id(), false);
  static_cast<varn_single_entities_table&>(*assigned_).Populate(user_->id(), true);
  column->addLayout(std::move(row), 0);
  UpdateButtons();
  // Applies the stored setting to the lists at opening, as a click on the box would.
  Handle_AllEntitiesClicked();
  show();
  return true;
}

// The pointer is tested because the base class may ask before ShowDialog has created the box.
bool qmk_dlg_edit_add_entities::ButtonsFrozen() const { return all_entities_ && all_entities_->isChecked(); }

void qmk_dlg_edit_add_entities::Handle_AllEntitiesClicked() { SetListsEnabled(!all_entities_->isChecked()); }

bool qmk_dlg_edit_add_entities::Save() {
  qmk_app& app = *qmk_app::instance();
  if (!qmk_require_administrator(app)) return false;
  varn_patterns_man& entities = app.client().patterns_man();
  // The assigned list is sent even while the box is checked, so individual links are kept
  // alongside the setting.
  if (!entities.users_linkEntities(user_->id(), assigned_->Ids())) {
    webui::WMessageBox::show(qmk_loc(app, "Error"), HtmlEscaped(entities.GetLastError()), webui::StandardButton::Ok);
    return false;
  }
  user_->set_param(kViewAll, all_entities_->isChecked() ? "1" : "0");
  return true;
}
