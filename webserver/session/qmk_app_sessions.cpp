// qmk_app: the session timer's row update in the session table, the messages other sessions
// leave there (instant messages and batch requests), and asking another session for a batch.
#include <webserver/dialogs/qmk_batch_request_dialog.h>
#include <webserver/dialogs/qmk_batch_wait_dialog.h>
#include "qmk_app.h"
#include "qmk_batch_holder.h"
#include "qmk_helpers.h"
#include "qmk_host_services.h"
#include "qmk_loc.h"
#include "qmk_redirect.h"
#include "qmk_session_map.h"

#include <common/HtmlEscape.h>
#include <common/TextUtils.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>
#include <webui/WMessageBox.h>
#include <webui/WServer.h>
#include <webui/WTimer.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr const char* kTraceSource = "qmk_main";

// This session's answer to a batch request, left in its own row for the asking session's
// waiting dialog to read: clearing it at the next row update could take it away unread. The
// next request replaces it.
bool IsOwnAnswer(const std::string& message) { return message.rfind("qresponse|", 0) == 0; }

}  // namespace

void qmk_app::OnSessionTimer() {
  if (!session_timer || !screen_open) return;
  session_timer->stop();
  update_session_app_timer();
  // The update may have ended the registration (and with it the timer).
  if (screen_open && session_timer) session_timer->start();
}

void qmk_app::update_session_app_timer() {
  const std::string sid = sessionId();
  std::string message;
  int updated = 0;
  {
    std::lock_guard lock(session_lock);
    auto record = qmk_session_map::instance().Find(sid);
    if (!record) return;
    const auto now = std::chrono::system_clock::now();
    qmk_session_map::instance().Touch(sid, now);
    updated = sessman().update_session(sid, user().id(), record->registered, now, SessionStatusText(), message);
    last_session_message = message;
  }
  // Unregistering takes the session-table lock itself, so it runs after the update. A row
  // that is gone was ended by an administrator (or with the account): the session ends, it
  // does not register again.
  if (!updated) {
    CNFLogAv log(get_PROGRAM_NAME(), "qmk_app::update_session_app_timer");
    log.syslog(kTraceSource, __LINE__, CNFLogAv::kInformation, "error updating session information");
    EndKilledSession();
    return;
  }
  if (message.empty() || IsOwnAnswer(message)) return;
  sessman().send_stat_to_session(sid, "", "", "");
  HandleSessionMessage(sid, message);
}

void qmk_app::EndKilledSession() {
  if (hasQuit()) return;
  DeleteScreens();
  UnregisterSession();
  // Also the browser's remembered sign-in goes: the login page shows, not a new signed-in page.
  if (has_user()) user().qmv_CloseSession(machine_id);
  qmk_redirect(*this, "/");
  quit();
}

void qmk_app::EndSessionById(const std::string& session_id) {
  webui::WServer* server = webui::WServer::instance();
  if (!server || session_id.empty()) return;
  server->post(session_id, [] {
    if (qmk_app* app = qmk_app::instance()) app->EndKilledSession();
  });
}

void qmk_app::HandleSessionMessage(const std::string& own_id, const std::string& message) {
  std::vector<std::string> fields;
  if (SplitString("|", message, fields) != 3) return;
  if (fields[0] == "instant_msg") return ShowInstantMessage(fields[1], fields[2]);
  if (fields[0] != "request_batch") return;
  if (fields[2] != held_batch.key()) {
    sessman().send_stat_to_session(own_id, user().get_username(), "qresponse", "accept");
    return;
  }
  sessman().send_stat_to_session(own_id, user().get_username(), "qresponse", "asking");
  AskForBatch(own_id, fields[1]);
}

void qmk_app::ShowInstantMessage(const std::string& sender, const std::string& text) {
  // The box shows markup: the sender's text is escaped so that it stays text.
  ShowNotice(qmk_fill_text(qmk_loc(*this, "Mensaje de %s"), {sender}), HtmlEscaped(text), webui::Icon::Information,
             "instant_message");
}

void qmk_app::ShowNotice(const std::string& caption, const std::string& text, webui::Icon icon,
                         const std::string& name) {
  auto box = std::make_unique<webui::WMessageBox>(caption, text, icon, webui::StandardButton::Ok);
  box->setObjectName(name);
  box->setModal(false);
  webui::WMessageBox* shown = box.get();
  box->buttonClicked().connect([this, shown](webui::StandardButton) { session_dialogs_.Drop(shown); });
  box->show();
  session_dialogs_.Keep(std::move(box));
}

void qmk_app::KeepDialog(std::unique_ptr<webui::WDialog> dialog) { session_dialogs_.Keep(std::move(dialog)); }

void qmk_app::DropDialog(webui::WDialog* dialog) { session_dialogs_.Drop(dialog); }

void qmk_app::AskForBatch(const std::string& own_id, const std::string& requester) {
  qmk_countdown_dialog::Texts texts;
  texts.caption = qmk_fill_text(qmk_loc(*this, "Petición de %s"), {requester});
  texts.text = qmk_fill_text(qmk_loc(*this,
                                     "El usuario %s está solicitando el lote '%s' para edición, si acepta la "
                                     "solicitud se cerrará el lote actual. ¿ Acepta la solicitud ?"),
                             {requester, held_batch.key()});
  texts.note = qmk_loc(*this, "La solicitud se aceptará automáticamente cuando se complete la barra.");
  texts.first_button = qmk_loc(*this, "Aceptar");
  texts.second_button = qmk_loc(*this, "Rechazar");
  auto dialog = std::make_unique<qmk_batch_request_dialog>(texts, qmk_host().settings.session.request_accept_ticks,
                                                           qmk_host().settings.session.request_tick);
  webui::WDialog* shown = dialog.get();
  dialog->answered().connect([this, shown, own_id](bool accept) {
    session_dialogs_.Drop(shown);
    AnswerBatchRequest(own_id, accept);
  });
  session_dialogs_.Keep(std::move(dialog));
}

// An accepted request closes the screen that holds the batch: each screen first saves what
// was typed, and one that cannot save keeps the batch (the request is refused then).
void qmk_app::AnswerBatchRequest(const std::string& own_id, bool accept) {
  if (accept) {
    for (auto& screen : screens)
      if (screen && !screen->SaveBeforeClose()) accept = false;
    if (!accept) AddStatusText("The open batch could not be saved; the batch request is refused", 0, 0);
  }
  sessman().send_stat_to_session(own_id, user().get_username(), "qresponse", accept ? "accept" : "reject");
  if (!accept) return;
  setInternalPath("/", false);
  OpenCurrentApp("", "");
}

int qmk_app::batch_locked_by_user(const std::string& batch_key, std::string& session_id, std::string& user_name) {
  try {
    auto holder = qmk_find_batch_holder(client(), batch_key);
    if (!holder) return 0;
    session_id = holder->session_id;
    user_name = holder->user_name;
    return 1;
  } catch (const std::exception& error) {
    ReportDbError("qmk_app::batch_locked_by_user", "qmv_session_man", error.what());
    return 0;
  }
}

int qmk_app::RequestBatch(const std::string& session_id, const std::string& user_name, const std::string& batch_key,
                          int show) {
  sessman().send_stat_to_session(session_id, user().get_username(), "request_batch", batch_key);
  if (!show) return 0;
  qmk_countdown_dialog::Texts texts;
  texts.caption = qmk_loc(*this, "Solicitando lote");
  texts.text = qmk_fill_text(qmk_loc(*this, "Solicitando lote '%s' al usuario %s"), {batch_key, user_name});
  texts.first_button = qmk_loc(*this, "Aceptar");
  texts.second_button = qmk_loc(*this, "Cancelar");
  const qmk_batch_wait_dialog::AnswerTexts answers{
      qmk_loc(*this, "Solicitud enviada"), qmk_loc(*this, "Solicitud aceptada"), qmk_loc(*this, "Solicitud rechazada")};
  auto read_row = [this, session_id]() -> std::optional<std::string> {
    std::string message;
    if (!sessman().get_stat_to_session(session_id, message)) return std::nullopt;
    return message;
  };
  auto dialog = std::make_unique<qmk_batch_wait_dialog>(texts, answers, qmk_host().settings.session.request_wait_ticks,
                                                        qmk_host().settings.session.request_tick, read_row);
  webui::WDialog* shown = dialog.get();
  dialog->closed().connect([this, shown](bool refresh) {
    if (refresh) RefreshAfterBatchRequest();
    session_dialogs_.Drop(shown);
  });
  session_dialogs_.Keep(std::move(dialog));
  return 0;
}

// The batch asked for may be free now: the dashboard reloads its lists. The path shown, as
// "/" opens the dashboard too.
void qmk_app::RefreshAfterBatchRequest() {
  if (shown_path != "/Dashboard") return;
  if (auto& dashboard = screens[static_cast<size_t>(qmk_screen_slot::dashboard)]) dashboard->RefreshBatchLists();
}
