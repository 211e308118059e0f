/*
 * Asks for a new batch state and applies it to one batch at a time. qmk_ask_batch_status builds on
 * the shared frame of qmk_choice_dialog and returns a checked choice, which the caller passes to
 * qmk_set_batch_status for each batch. That function loads the batch, lets RewriteDocuments adjust
 * its documents, saves it, and only then writes the state record and the activity log. A batch
 * that does not load is left as it was.
 */
#include "qmk_batch_status_change.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/batch/BatchStates.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/qmk_doc.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/users/qmv_user.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>

#include <algorithm>
#include <vector>

namespace {

// The states that may be set, in the order offered.
const std::vector<std::string> kSettableStates = {
    "created",           "pre_class",       "processed", "reprocess", "reprocess_delay", "post_class",
    "ready_to_approval", "ready_to_export", "exported",  "parked",    "processing_error"};

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Replaces only the first occurrence of the mark and returns the text unchanged when the mark is
// absent.
std::string Replace(std::string text, const std::string& mark, const std::string& value) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

// The documents of a loaded batch as the new state wants them.
void RewriteDocuments(C_Varnex_Batch& batch, const std::string& state, bool reset) {
  qmk_app& app = App();
  // Two states send the documents to a stage of their own, and three mark them for reprocessing.
  // Other states, such as "parked", leave the documents alone unless a reset was asked for.
  const std::string to_state = state == "post_class" ? "topostclass" : state == "pre_class" ? "topreclass" : "";
  const bool to_reprocess = state == "reprocess" || state == "reprocess_delay" || state == "created";
  varn_fs& tree = batch.GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* document = tree.get_item(d);
    if (!document) continue;
    // The reset comes first so that the doc_status set below is not overwritten by the defaults.
    // With "post_class" and reset, a document gets its defaults and then "topostclass".
    if (reset) batch.ResetDocToDefaults(document);
    if (!to_state.empty()) {
      document->set_FieldValue("doc_status", to_state, 0);
      // The field is set on the document in memory and the same state is passed to the database
      // update, so the two agree.
      qmk_doc::qmvdoc_update(app.client(), &batch, document, to_state);
    } else if (to_reprocess && !reset) {
      document->set_FieldValue("sys_processed", "false", 0);
      document->set_FieldValue("doc_status", "toreprocess", 0);
      qmk_doc::qmvdoc_update(app.client(), &batch, document, "toreprocess");
    } else if (reset) {
      // Reached with a reset when the state has no stage of its own, "created" and "reprocess"
      // included: the document is updated with an empty state instead of "toreprocess".
      qmk_doc::qmvdoc_update(app.client(), &batch, document, "");
    }
  }
}

}  // namespace

// Only Escape and "Cancelar" are connected here. The accept button is handed back unconnected, so
// the caller must link it to accept(); it belongs to the dialog and must not be used after the
// dialog is gone.
std::unique_ptr<webui::WDialog> qmk_choice_dialog(const std::string& title, const std::string& accept_text,
                                                  webui::WPushButton*& accept) {
  auto dialog = std::make_unique<webui::WDialog>(title);
  dialog->setWidth(webui::WLength(450));
  dialog->contents()->setAttributeValue("style", "padding:25px;text-align:left");
  webui::WDialog* raw = dialog.get();
  dialog->contents()->escapePressed().connect([raw] { raw->reject(); });
  accept = dialog->footer()->addNew<webui::WPushButton>(accept_text);
  accept->setObjectName("batches_dialog_accept");
  accept->setIcon(webui::WLink("qmv/icons_o/16x16/check.png"));
  auto* cancel = dialog->footer()->addNew<webui::WPushButton>(Loc("Cancelar"));
  cancel->setObjectName("batches_dialog_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/16x16/error.png"));
  cancel->clicked().connect([raw] { raw->reject(); });
  return dialog;
}

std::optional<qmk_batch_status_choice> qmk_ask_batch_status() {
  webui::WPushButton* proceed = nullptr;
  auto dialog = qmk_choice_dialog(Loc("Seleccionar nuevo estado"), Loc("Proceder"), proceed);
  dialog->setObjectName("batch_status_dialog");
  auto* states = dialog->contents()->addNew<webui::WComboBox>();
  states->setObjectName("batches_new_status");
  for (const std::string& state : kSettableStates) states->addItem(state);
  states->setCurrentIndex(0);
  auto* reset = dialog->contents()->addNew<webui::WCheckBox>(Loc("Resetear documentos a valores por defecto"));
  reset->setObjectName("batches_reset_documents");
  webui::WDialog* raw = dialog.get();
  proceed->clicked().connect([raw] { raw->accept(); });
  if (dialog->exec() != webui::DialogCode::Accepted) return std::nullopt;
  // The widgets are read after exec returns, while the dialog that owns them is still alive.
  qmk_batch_status_choice choice{states->currentText(), reset->isChecked()};
  // The text comes back from the combo box, so it must be a known batch state and also one of
  // those offered before it is accepted.
  if (!IsBatchState(choice.state) ||
      std::find(kSettableStates.begin(), kSettableStates.end(), choice.state) == kSettableStates.end())
    return std::nullopt;
  return choice;
}

// The order matters: documents are rewritten before Save so that their new values are part of it,
// and the state record follows the save. A failed load shows its own message, so a caller working
// through a list can simply go on to the next batch.
bool qmk_set_batch_status(const qmk_batch_ref& ref, const qmk_batch_status_choice& choice) {
  qmk_app& app = App();
  C_Varnex_Batch batch(app.client(), 1, nullptr);
  if (!batch.Load(ref.job_key(), ref.batch_name, 0, 1, "")) {
    webui::WMessageBox::show("Change status",
                             HtmlEscaped(Replace("Sorry, can't change status to batch {1}", "{1}", ref.batch_name)),
                             webui::StandardButton::Ok);
    return false;
  }
  app.AddStatusText(
      Replace(Replace(Loc("Fijando estado {1} al lote {2}"), "{1}", choice.state), "{2}", batch.GetBatchName()), 0, 0);
  RewriteDocuments(batch, choice.state, choice.reset);
  batch.SetEdited(1);
  batch.Save("");
  // The ids, name, entity and date come from the loaded batch, not from the reference passed in.
  qmk_batch::set_status(app.client(), batch.GetJob()->GetGuid(), batch.GetGuid(), batch.GetBatchName(), choice.state,
                        app.user().id(), batch.GetBatchEntityID(), batch.GetDate());
  batch.SetStatus(choice.state);
  // Setting "parked" without a reset is logged as "set on batches panel, newstatus = parked, reset
  // = 0".
  qmv_user::log_user_activity(
      app.client(), app.user().id(), "BatchStatusChange",
      "set on batches panel, newstatus = " + choice.state + ", reset = " + (choice.reset ? "1" : "0"), 1,
      batch.GetGuid(), "batch", 0);
  return true;
}
