// The job's user buttons: a bar of push buttons between the side toolbar and the form, each
// applying its definition (caption, tooltip with its key, shown, enabled, style), running its
// script on the current document when clicked, and refreshed 100 ms after a script may have
// changed the definitions. The button-update script runs on each page switch.

#include "qmk_indexview_app.h"

#include "qmk_indexview_areas.h"
#include "qmk_indexview_command_rules.h"
#include "qmk_indexview_toolbars.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/script/CScripter.h>
#include <core/script/varn_script_batch.h>
#include <core/script/varn_script_document.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WFont.h>
#include <webui/WPushButton.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <chrono>
#include <memory>

namespace rules = qmk_indexview_command_rules;

namespace {

// Keeps the form busy while a script runs, however the run ends.
class FormBusy {
 public:
  explicit FormBusy(varn_inputform* form) : form_(form) {
    if (form_) form_->updating = 1;
  }
  ~FormBusy() {
    if (form_) form_->updating = 0;
  }
  FormBusy(const FormBusy&) = delete;
  FormBusy& operator=(const FormBusy&) = delete;

 private:
  varn_inputform* form_;
};

}  // namespace

int qmk_indexview_app::CreateUserButtons() {
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  if (!job || !job->HasUserButtons() || toolbars_->user_buttons_bar) return 0;
  auto holder = std::make_unique<webui::WContainerWidget>();
  holder->setObjectName("qmk_user_buttons");
  toolbars_->user_buttons_bar = holder->addNew<webui::WToolBar>();
  for (int i = 0; i < static_cast<int>(job->user_buttons.size()); ++i) {
    auto* button = toolbars_->user_buttons_bar->addButton(std::make_unique<webui::WPushButton>("bt1"));
    button->setObjectName("qmk_user_button_" + std::to_string(i + 1));
    toolbars_->user_buttons.push_back(button);
    UpdateUserButton(i);
    button->setWidth(webui::WLength(80));
    webui::WFont font;
    font.setSize(webui::WLength(11));
    button->decorationStyle().setFont(font);
    button->clicked().connect([this, i] { handle_user_button_clicked(i); });
  }
  areas_->right_layout->addWidget(std::move(holder));
  return 1;
}

int qmk_indexview_app::UpdateUserButton(int index) {
  const std::vector<varn_user_button>& definitions = batch->GetJob()->user_buttons;
  if (index < 0 || index >= static_cast<int>(definitions.size()) ||
      index >= static_cast<int>(toolbars_->user_buttons.size()))
    return 1;
  const varn_user_button& definition = definitions[index];
  webui::WPushButton* button = toolbars_->user_buttons[index];
  // Captions and tooltips come from the job and its scripts: the button shows them as plain text.
  button->setText(definition.caption);
  button->setToolTip(rules::UserButtonTooltip(definition), webui::TextFormat::Plain);
  button->setHidden(!definition.visible);
  button->setDisabled(!definition.enabled);
  for (const std::string& style : rules::UserButtonStyles()) button->removeStyleClass(style);
  button->addStyleClass(rules::UserButtonStyle(definition));
  return 1;
}

void qmk_indexview_app::handle_user_buttons_timer() {
  std::lock_guard<std::mutex> lock(toolbars_->user_buttons_mutex);
  if (!batch || !batch->GetJob()) return;
  const int count = static_cast<int>(batch->GetJob()->user_buttons.size());
  for (int i = 0; i < count && i < static_cast<int>(toolbars_->user_buttons.size()); ++i) UpdateUserButton(i);
}

int qmk_indexview_app::RequestUserButtonsUpdate() {
  if (!batch || !batch->GetJob() || !batch->GetJob()->HasUserButtons() || !toolbars_->user_buttons_timer) return 1;
  webui::WTimer& timer = *toolbars_->user_buttons_timer;
  timer.stop();
  timer.setSingleShot(true);
  timer.setInterval(std::chrono::milliseconds(100));
  timer.start();
  return 1;
}

// The script sees the batch, the job's buttons and the current document; what it leaves
// (values, field requests, documents to reprocess, button definitions) shows afterwards.
void qmk_indexview_app::handle_user_button_clicked(int index) {
  if (!batch || !batch->GetJob() || !form) return;
  check_activity();
  const std::vector<varn_user_button>& definitions = batch->GetJob()->user_buttons;
  if (index < 0 || index >= static_cast<int>(definitions.size())) return;
  const std::string script = definitions[index].script;
  const std::string number = std::to_string(index + 1);
  app_->AddStatusText(" ### Execute VBScript OnButtonClick of button " + number, 0, 0);
  RunJobScript(script, "ClickedUserbt" + number);
  form->CheckAfterVBScriptActionsBeforeSetPage();
  form->SetPage(form->page, 0, 0);
  form->CheckAfterVBScriptActionsAfterSetPage();
  RequestUserButtonsUpdate();
}

// Runs after each page switch when the job has buttons and an update script.
void qmk_indexview_app::RunButtonUpdateScript() {
  if (!batch || !batch->GetJob()) return;
  const C_Varnex_Job& job = *batch->GetJob();
  if (!job.HasUserButtons() || job.user_buttons_script.empty()) return;
  app_->AddStatusText(" ### Execute VBScript OnButtonUpdate_event", 0, 0);
  RunJobScript(job.user_buttons_script, "OnButtonUpdate_event");
  RequestUserButtonsUpdate();
}

// A job script on the canvas's document with the form busy; a failure is shown in the status
// texts (the core has logged it and sent it to the status-text callback).
void qmk_indexview_app::RunJobScript(const std::string& script, const std::string& label) {
  CScripter host;
  varn_script_batch script_batch(*batch);
  std::unique_ptr<varn_script_document> document;
  if (canvas && canvas->document) document = std::make_unique<varn_script_document>(*batch, *canvas->document);
  int ran = 0;
  {
    FormBusy busy(form.get());
    ran = app_->RunScriptingContext(&script_batch, &host, script, document.get(), 0, label);
  }
  if (!ran) ShowStatusError("Script error (" + label + "): " + host.last_error());
}
