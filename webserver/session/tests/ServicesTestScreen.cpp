/*
 * Builds a page of named fields and buttons whose handlers try the session's services and write
 * the outcome to one result text. BuildView fills the widget pointers that the handlers and
 * SaveBeforeClose use, so it has to run before them. What SaveBeforeClose stores is shown in the
 * result text when the screen is built again, so a page can tell whether the save took place.
 */
#include "ServicesTestScreen.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/db/qmk_recordset.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTextArea.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The name is set before the move, which leaves `widget` null. The box owns the widget, so the
// returned pointer is good only as long as the box keeps it.
template <class W>
W* Named(webui::WContainerWidget* box, std::unique_ptr<W> widget, const std::string& name) {
  widget->setObjectName(name);
  return box->addWidget(std::move(widget));
}

}  // namespace

ServicesTestScreen::ServicesTestScreen() : app_(*qmk_app::instance()) {}

// The screen stands for a batch screen: closing it releases the batch it held.
ServicesTestScreen::~ServicesTestScreen() { app_.held_batch = qmk_open_batch(); }

int ServicesTestScreen::BuildView(webui::WVBoxLayout* layout, int) {
  auto box = std::make_unique<webui::WContainerWidget>();
  auto* b = box.get();
  Named(b, std::make_unique<webui::WText>(app_.user().get_username(), webui::TextFormat::Plain), "who");
  batch_key_ = Named(b, std::make_unique<webui::WLineEdit>(), "batch_key");
  draft_ = Named(b, std::make_unique<webui::WLineEdit>(), "draft");
  fail_save_ = Named(b, std::make_unique<webui::WCheckBox>("fail save"), "fail_save");
  Named(b, std::make_unique<webui::WPushButton>("hold"), "hold")->clicked().connect([this] { Hold(); });
  Named(b, std::make_unique<webui::WPushButton>("request"), "request")->clicked().connect([this] { Request(); });
  message_user_ = Named(b, std::make_unique<webui::WLineEdit>(), "message_user");
  message_text_ = Named(b, std::make_unique<webui::WLineEdit>(), "message_text");
  Named(b, std::make_unique<webui::WPushButton>("send"), "send_message")->clicked().connect([this] { SendMessage(); });
  Named(b, std::make_unique<webui::WPushButton>("sessions"), "list_sessions")->clicked().connect([this] {
    ListSessions();
  });
  script_ = Named(b, std::make_unique<webui::WTextArea>(), "script");
  Named(b, std::make_unique<webui::WPushButton>("run"), "run_script")->clicked().connect([this] { RunScript(); });
  steps_ = Named(b, std::make_unique<webui::WLineEdit>("40"), "steps");
  Named(b, std::make_unique<webui::WPushButton>("work"), "long_work")->clicked().connect([this] { LongWork(); });
  Named(b, std::make_unique<webui::WPushButton>("failing work"), "failing_work")->clicked().connect([this] {
    FailingWork();
  });
  // Plain format, because the saved draft is text typed by a user and must not be read as markup.
  result_ = Named(
      b,
      std::make_unique<webui::WText>(app_.user().get_param_value("services_test_saved", ""), webui::TextFormat::Plain),
      "result");
  layout->addWidget(std::move(box));
  return 1;
}

// Returns 0 and stores nothing when the box is checked, which plays a save that fails. Otherwise a
// draft "abc" is stored as "saved:abc" under the key that BuildView reads.
int ServicesTestScreen::SaveBeforeClose() {
  if (fail_save_->isChecked()) return 0;
  app_.user().save_param("services_test_saved", "saved:" + draft_->text());
  return 1;
}

void ServicesTestScreen::Hold() {
  app_.held_batch = qmk_open_batch::FromKey(batch_key_->text());
  // Shows the key that held_batch reports, not the text typed, so the page sees what the session
  // holds.
  result_->setText("holding " + app_.held_batch.key());
}

void ServicesTestScreen::Request() {
  std::string session_id, user_name;
  // Fills in the holder's session and name, which the request below needs; a batch that nobody
  // holds ends here and no request is made.
  if (!app_.batch_locked_by_user(batch_key_->text(), session_id, user_name)) {
    result_->setText("free");
    return;
  }
  result_->setText("held by " + user_name);
  app_.RequestBatch(session_id, user_name, batch_key_->text(), 1);
}

// A failed query and a user without a session both give an empty id. The query sets no order, so
// with several sessions any one of them may be taken.
std::string ServicesTestScreen::SessionOf(const std::string& user_name) {
  qmk_recordset rs(app_.client());
  rs.add_param("name", user_name);
  if (!rs.do_select("SELECT qmv_session_man.sessionid AS sessionid FROM qmv_session_man JOIN qmv_users "
                    "ON qmv_session_man.userid = qmv_users.id WHERE qmv_users.name = :name") ||
      rs.is_eof())
    return {};
  return rs.get_val_string("sessionid");
}

void ServicesTestScreen::SendMessage() {
  const std::string session_id = SessionOf(message_user_->text());
  // Sent even with an empty id, so a missing receiver reaches the service too; the text then says
  // "no session".
  app_.sessman().send_stat_to_session(session_id, app_.user().get_username(), "instant_msg", message_text_->text());
  result_->setText(session_id.empty() ? "no session" : "sent");
}

void ServicesTestScreen::ListSessions() {
  qmk_recordset rs(app_.client());
  std::vector<std::string> rows;
  if (rs.do_select("SELECT qmv_users.name AS name, qmv_session_man.admstat1 AS admstat1 FROM qmv_session_man "
                   "JOIN qmv_users ON qmv_session_man.userid = qmv_users.id"))
    for (; !rs.is_eof(); rs.move_next())
      rows.push_back(rs.get_val_string("name") + "@" + rs.get_val_string("admstat1"));
  // The query sets no order, so the rows are sorted to give a text that can be compared, such as
  // "sessions:ana@x,eva@y".
  std::sort(rows.begin(), rows.end());
  std::string text;
  for (const auto& row : rows) text += (text.empty() ? "" : ",") + row;
  result_->setText("sessions:" + text);
}

// After the script, the field requests it left for the data-entry form.
void ServicesTestScreen::RunScript() {
  app_.clean_vbscript_virtual_objects();
  const int ran = app_.RunScriptingContext(nullptr, nullptr, script_->text(), nullptr, 0, "services test");
  // A script that runs, asks for the focus on "total" and enables "date" with 1 gives "ok
  // focus=total enable:date=1". The requests are listed after a failed run too.
  std::string text = (ran ? "ok" : "failed") + std::string(" focus=") + app_.pending_focus_field;
  for (const auto& [name, flag] : app_.pending_enable_fields) text += " enable:" + name + "=" + std::to_string(flag);
  for (const auto& [name, flag] : app_.pending_show_fields) text += " show:" + name + "=" + std::to_string(flag);
  result_->setText(text);
}

// Stands for long core work: a status text per step, as the core reports it, until the
// steps are done or the user cancels.
void ServicesTestScreen::LongWork() {
  // atoi gives 0 for a text that is no number; 0 and negative values become 1, so there is at
  // least one step to do.
  const int steps = std::max(1, std::atoi(steps_->text().c_str()));
  qmk_progress_scope progress(app_, "Progreso", "Trabajando", 0, true);
  bool canceled = false;
  progress->canceled().connect([&canceled] { canceled = true; });
  progress.attach(steps);
  int step = 0;
  // The flag is looked at between steps only, so a cancel never cuts a step short and the count
  // shown is that of finished steps. The preset 40 steps take about four seconds.
  while (step < steps && !canceled) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ++step;
    app_.AddStatusText("Paso " + std::to_string(step), step, steps);
  }
  progress.close();
  result_->setText((canceled ? "canceled at " : "done ") + std::to_string(step));
}

// Stands for core work that fails after a few steps: the error leaves the handler, as an
// unexpected one of the core would, and the kit reports it.
void ServicesTestScreen::FailingWork() {
  qmk_progress_scope progress(app_, "Progreso", "Trabajando");
  constexpr int kSteps = 3;
  progress.attach(kSteps);
  for (int step = 1; step <= kSteps; ++step) app_.AddStatusText("Paso " + std::to_string(step), step, kSteps);
  // No close() comes before this: unwinding destroys the progress scope, and that is the only
  // cleanup on this path. The result text keeps its earlier value.
  throw std::runtime_error("work failed");
}
