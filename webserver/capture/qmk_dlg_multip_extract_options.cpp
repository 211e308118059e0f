/*
 * Shows a modal dialog filled from the job's parameters and, on confirmation, copies the widgets
 * into the public result fields and back into those parameters. ShowDialog() builds the widgets
 * and waits in exec(); the footer button or Enter runs handleOk(), whose accept() ends that wait,
 * so the caller reads the results after ShowDialog() returns 1.
 */
#include "qmk_dlg_multip_extract_options.h"

#include "qmk_pages_template.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>

#include <cstdlib>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kPagesKey = "ExtractMultipOptions/Pages";
constexpr const char* kApplyKey = "ExtractMultipOptions/AplyToAllItems";

}  // namespace

qmk_dlg_multip_extract_options::qmk_dlg_multip_extract_options(qmk_app& app, const std::string& job_id,
                                                               const std::string& /*file_name*/, int files,
                                                               const std::string& title)
    : webui::WDialog(title), app_(app), job_id_(job_id), files_(files) {
  setObjectName("qmk_multipage_dialog");
}

int qmk_dlg_multip_extract_options::ShowDialog() {
  CNFLogAv log(kTraceModule, "qmk_dlg_multip_extract_options::ShowDialog");
  resize(webui::WLength(640), webui::WLength());
  pages_edit_ = qmk_add_pages_template(app_, contents(), "Opciones");
  apply_box_ = contents()->addNew<webui::WCheckBox>(qmk_loc(app_, "Aplicar a siguientes ficheros"));
  apply_box_->setObjectName("qmk_apply_to_all");
  apply_box_->setInline(false);
  // With a single file there is no following one to apply the choice to. The hidden box still
  // takes its stored state below and is read by handleOk().
  if (files_ < 2) apply_box_->hide();
  std::string value;
  qmk_job::get_param(app_.client(), job_id_, kPagesKey, value, "1-", 0);
  pages_edit_->setText(value);
  qmk_job::get_param(app_.client(), job_id_, kApplyKey, value, "1", 0);
  apply_box_->setChecked(std::atoi(value.c_str()) == 1);
  qmk_add_ok_cancel(app_, *this, [this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// Needs the widgets that ShowDialog() creates, so it may run only after them. The page text is
// passed on exactly as typed.
void qmk_dlg_multip_extract_options::handleOk() {
  pages = pages_edit_->text();
  apply_to_all = apply_box_->isChecked() ? 1 : 0;
  qmk_job::set_param(app_.client(), job_id_, kPagesKey, pages);
  qmk_job::set_param(app_.client(), job_id_, kApplyKey, apply_to_all ? "1" : "0");
  accept();
}
