/*
 * Shows a translated question, runs the action on Yes and logs it only once it has succeeded.
 */
#include "qmk_confirmed_action.h"

#include "qmk_app.h"
#include "qmk_helpers.h"

#include <common/HtmlEscape.h>
#include <core/users/qmv_user.h>
#include <webserver/dialogs/qmk_loc_current.h>

namespace {

void Record(const qmk_activity_row& row) {
  qmk_app* app = qmk_app::instance();
  // Without a signed-in user the row is skipped, yet the caller still gets true for the finished
  // action.
  if (!app || !app->has_user()) return;
  qmv_user::log_user_activity(app->client(), app->user().id(), row.activity, row.description, row.code, row.object_id,
                              row.object_type, 0);
}

}  // namespace

std::string qmk_question_text(const qmk_question& question) {
  // Escaping comes last, so it covers the translated text and the filled-in values alike.
  return HtmlEscaped(qmk_fill_text(qmk_loc_current(question.text), question.values));
}

bool qmk_confirmed(const qmk_question& question) {
  return webui::WMessageBox::show(qmk_loc_current(question.caption), qmk_question_text(question), question.buttons) ==
         webui::StandardButton::Yes;
}

bool qmk_confirm_then_record(const qmk_question& question, const std::function<bool()>& action,
                             const qmk_activity_row& row) {
  // False means either a refusal or a failed action.
  if (!qmk_confirmed(question) || !action()) return false;
  Record(row);
  return true;
}
