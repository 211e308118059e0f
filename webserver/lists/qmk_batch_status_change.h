#pragma once
// Setting a new state on batches, shared by the batch list and the document list: the choice
// dialog's frame, the dialog "Seleccionar nuevo estado" and the change of one batch (loaded
// with its check-out, so a batch that another session or server holds is refused; its
// documents rewritten by the state, saved, its state record written and "BatchStatusChange"
// logged).

#include <memory>
#include <optional>
#include <string>

namespace webui {
class WDialog;
class WPushButton;
}  // namespace webui

// A batch by its job and name (ids without braces).
struct qmk_batch_ref {
  std::string job_id, batch_id, job_name, batch_name;
  std::string job_key() const { return job_name + "@" + job_id; }
};

struct qmk_batch_status_choice {
  std::string state;
  bool reset = false;
};

// A 450 px dialog with its contents padded, `accept` and "Cancelar" in the footer; Escape
// rejects.
std::unique_ptr<webui::WDialog> qmk_choice_dialog(const std::string& title, const std::string& accept_text,
                                                  webui::WPushButton*& accept);
// The state dialog, run modally; none when it is cancelled or the state is none of the
// offered ones.
std::optional<qmk_batch_status_choice> qmk_ask_batch_status();
// The change of one batch; false when the batch does not load ("Change status" is shown).
bool qmk_set_batch_status(const qmk_batch_ref& batch, const qmk_batch_status_choice& choice);
