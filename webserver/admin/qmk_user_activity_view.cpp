/*
 * Lists the activity of one user at a time, with the user, the search text and the refresh button
 * all leading to Fill. Typing does not search directly: each key restarts a one-shot timer, and
 * its timeout takes over the text and refills the list. The picker shows names, and user_ids_
 * turns the chosen name back into the id that the list needs. CreateAppView builds the toolbar
 * first and then the list, which the handlers use without a check.
 */
#include "qmk_user_activity_view.h"

#include "varn_UsrActivity_Table.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WBoxLayout.h>
#include <webui/WComboBox.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTableView.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";

qmk_app& App() { return *qmk_app::instance(); }

}  // namespace

qmk_user_activity_view::qmk_user_activity_view() : search_timer_(std::make_unique<webui::WTimer>()) {
  CNFLogAv log(kProgram, "qmk_user_activity_view::qmk_user_activity_view");
  // One search a second after the last key, rather than a request every second meanwhile.
  search_timer_->setInterval(std::chrono::milliseconds(1000));
  search_timer_->setSingleShot(true);
  search_timer_->timeout().connect(bindSafe(&qmk_user_activity_view::Handle_SearchTimer));
}

// The timer is stopped before the members its handler reads are destroyed.
qmk_user_activity_view::~qmk_user_activity_view() {
  search_timer_->stop();
  user_ids_.clear();
}

// Builds the toolbar and sets the member pointers to its widgets. The bar owns the widgets, and
// moving it into the layout leaves those pointers valid.
std::unique_ptr<webui::WToolBar> qmk_user_activity_view::ToolBar() {
  qmk_app& app = App();
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("activity_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  auto refresh = std::make_unique<webui::WPushButton>();
  refresh->setObjectName("activity_refresh");
  refresh->setIcon(webui::WLink("qmv/icons/24x24/refresh.png"));
  refresh->setToolTip(qmk_loc(app, "Refrescar lista"));
  refresh->clicked().connect(bindSafe(&qmk_user_activity_view::Handle_Refresh));
  refresh_button_ = bar->addButton(std::move(refresh));
  bar->addSeparator();
  // Without this right user_picker_ stays null, and SelectedUserId then answers with the signed-in
  // user.
  if (app.user().IsAdministrator()) {
    auto picker = std::make_unique<webui::WComboBox>();
    picker->setObjectName("activity_user");
    picker->setInline(true);
    picker->setWidth(webui::WLength(180));
    user_picker_ = bar->addWidget(std::move(picker));
    // Needs user_picker_, set on the line before. The handler is connected only after filling, so
    // it is not yet there while the items and the starting choice are set.
    FillUserPicker();
    user_picker_->activated().connect([this](int) { Handle_UserChanged(); });
  }
  bar->addSeparator();
  auto search = std::make_unique<webui::WLineEdit>();
  search->setObjectName("activity_search");
  search->setWidth(webui::WLength(220));
  search->setPlaceholderText(qmk_loc(app, "Escriba búsqueda..."));
  search->keyWentUp().connect([this](const webui::WKeyEvent&) { Handle_SearchBoxKey(); });
  search_box_ = bar->addWidget(std::move(search), webui::AlignmentFlag::Right);
  return bar;
}

// Every user but the system account, by name; the picker starts on the signed-in user.
void qmk_user_activity_view::FillUserPicker() {
  qmk_app& app = App();
  user_ids_.clear();
  try {
    qmk_recordset query(app.client());
    if (!query.do_select("SELECT id, name FROM qmv_users ORDER BY name")) throw std::runtime_error(query.last_error());
    for (; !query.is_eof(); query.move_next()) {
      // The id is brought to its canonical form before the comparison with the system account, and
      // that same form is kept for the queries.
      const std::string id = varn_canonical_id(query.get_val_string("id"));
      if (id == qmv_user::kSystemUserId) continue;
      const std::string name = query.get_val_string("name");
      // The name is both the map key and the picker text, so the lookup in SelectedUserId relies
      // on names being unique.
      user_ids_[name] = id;
      user_picker_->addItem(name);
    }
  } catch (const std::exception& error) {
    // A failed query is reported, and the picker keeps the users read so far.
    app.ReportDbError("qmk_user_activity_view::CreateAppView", "qmv_users", error.what());
  }
  user_picker_->setCurrentIndex(user_picker_->findText(app.user().get_username()));
}

int qmk_user_activity_view::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_user_activity_view::CreateAppView");
  qmk_app& app = App();
  qmv_user::log_user_activity(app.client(), app.user().id(), "ViewUserActivity", "", 5, "", "", 0);
  auto main = std::make_unique<webui::WVBoxLayout>();
  main->addWidget(ToolBar(), 0);
  // Kept as a member because Fill repopulates this same table object for every later request.
  activity_table_ = std::make_unique<varn_UsrActivity_Table>();
  auto view = activity_table_->CreateView();
  // The list fills the screen's width (the table's own 400 px would hide its columns).
  view->setWidth(webui::WLength::Auto());
  activity_view_ = view.get();
  main->addWidget(std::move(view), 1);
  // The first fill names the signed-in user directly, the same one the picker starts on, with no
  // search text.
  activity_table_->Populate(app.user().id(), "", "");
  main->setResizable(0, false);
  main->setResizable(1, true);
  layout->addLayout(std::move(main), 1);
  return 1;
}

std::string qmk_user_activity_view::SelectedUserId() const {
  if (!user_picker_) return App().user().id();
  // Looks up the text shown in the picker. A name that is not in the map, such as an empty one
  // after a failed query, falls back to the signed-in user.
  auto found = user_ids_.find(user_picker_->currentText());
  return found == user_ids_.end() ? App().user().id() : found->second;
}

// Uses the last applied search text, not what stands in the box. Picking another user within a
// second of typing therefore still filters by the old text until the timer fires.
void qmk_user_activity_view::Fill() { activity_table_->Populate(SelectedUserId(), "", search_text_); }

void qmk_user_activity_view::Handle_SearchBoxKey() {
  // Stopping first gives the full second again: with keys at 0, 0.4 and 0.9 seconds, the only
  // timeout comes at 1.9.
  search_timer_->stop();
  search_timer_->start();
}

void qmk_user_activity_view::Handle_SearchTimer() {
  // A text typed and then changed back within the second equals the applied one and causes no
  // query.
  if (!search_box_ || search_box_->text() == search_text_) return;
  if (!qmk_require_administrator(App())) return;
  // Taken over only after the check has passed, so a refused search leaves the applied text as it
  // was.
  search_text_ = search_box_->text();
  Fill();
}

void qmk_user_activity_view::Handle_UserChanged() {
  if (!qmk_require_administrator(App())) return;
  Fill();
}

void qmk_user_activity_view::Handle_Refresh() {
  if (!qmk_require_administrator(App())) return;
  Fill();
}
