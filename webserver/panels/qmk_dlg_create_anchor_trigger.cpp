/*
 * Runs the dialog that creates an anchor trigger from a selected area and its words.
 * RunAnchorTrigger copies the request into the dialog's public members, and ShowDialog then makes
 * the trigger with its proposed values and builds the form over it. Confirming writes the form
 * back to the trigger, may create a type, hands the trigger to the job or to a type, and links it
 * by name. The dialog owns the trigger until that handover; afterwards `trigger_` is null, and the
 * id and name are read from the members filled in from the handed-over object.
 */
#include "qmk_dlg_create_anchor_trigger.h"

#include <webserver/session/qmk_app.h>
#include <webserver/verify/qmk_indexview_app.h>
#include <webserver/verify/qmk_trigger_dialogs_hook.h>
#include <webserver/verify/qmk_type_lock.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

}  // namespace

qmk_dlg_create_anchor_trigger::qmk_dlg_create_anchor_trigger(const std::string& title) : webui::WDialog(title) {
  CNFLogAv log(kModule, "qmk_dlg_create_anchor_trigger::qmk_dlg_create_anchor_trigger", 0);
  setObjectName("create_anchor_trigger");
}

qmk_dlg_create_anchor_trigger::~qmk_dlg_create_anchor_trigger() {
  CNFLogAv log(kModule, "qmk_dlg_create_anchor_trigger::~qmk_dlg_create_anchor_trigger", 0);
}

// The codes do not follow the list's order, so an entry's index must not be used as its code. The
// list is built on the first call and lives on, which keeps the returned reference valid.
const std::vector<qmk_trigger_choice>& qmk_dlg_create_anchor_trigger::AnchorAreaChoices() {
  static const std::vector<qmk_trigger_choice> choices = {{"Cerca de la palabra", 2},
                                                          {"Área amplia alrededor de la palabra", 3},
                                                          {"Columna página completa", 4},
                                                          {"Toda la página", 1}};
  return choices;
}

// Fills the proposal the form starts from. It needs `job`, which ShowDialog has checked by then.
void qmk_dlg_create_anchor_trigger::NewTrigger() {
  trigger_ = std::make_unique<C_Varnex_Shared_OCR_Trigger>(job);
  trigger_->trigger_zone = rect;
  // The trigger is tied to a type only if that type has a GUID to refer to; otherwise the
  // ownership fields stay as constructed.
  if (receivingType && !receivingType->GetGuid().empty()) {
    trigger_->trigger_doctype_owned = 1;
    trigger_->trigger_doctype_guid = receivingType->GetGuid();
  }
  trigger_->trigger_showonpage = ProposedTriggerPage(currentPage, pageCount);
  trigger_->trigger_action = "createfieldposlink";
  trigger_->trigger_area = kTriggerAreaNearWord;
  // The name proposed here may be edited in the form, so handleOk runs the check again on the
  // final text.
  trigger_->trigger_name = job->CheckTriggerName(selectedText, baseType, nullptr);
  trigger_->trigger_textexist = selectedText;
}

// The template's rows are laid out first because the two bind calls at the end put their widgets
// into them; a row bound there needs its place in this text. `trigger_` must exist already.
void qmk_dlg_create_anchor_trigger::BuildForm() {
  const std::string head = "control-label col-xs-4";
  auto* box = contents()->addNew<webui::WContainerWidget>();
  auto* form_template = box->addNew<webui::WTemplate>(
      "<p class=\"bg-info\"><strong>Trigger object</strong></p><div class=\"form-horizontal\">" +
      qmk_trigger_form::Row("trigger_name", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_showonpage", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_area", head, "col-xs-8") +
      "</div><p class=\"bg-info\"><strong>Trigger conditions</strong></p><div class=\"form-horizontal\">" +
      qmk_trigger_form::FuzzinessRow(head) + qmk_trigger_form::Row("trigger_textexist", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_regexpexist", head, "col-xs-8") +
      qmk_trigger_form::Row("trigger_wordstart", head, "col-xs-8") + "</div>");
  form.BindObjectRows(form_template, "trigger_name", *trigger_, AnchorAreaChoices(), "Area búsqueda");
  form.BindConditionRows(form_template, *trigger_);
}

bool qmk_dlg_create_anchor_trigger::ShowDialog() {
  CNFLogAv log(kModule, "qmk_dlg_create_anchor_trigger::ShowDialog", 0);
  // Leaves before any trigger or widget is made, as the later steps use both pointers without
  // checking.
  if (!job || !batch) return false;
  setWidth(webui::WLength(480));
  NewTrigger();
  BuildForm();
  qmk_trigger_form::AddFooterButton(footer(), "Ayuda", nullptr, "anchor_help");
  qmk_trigger_form::AddFooterButton(footer(), "Crear", "anchor.png", "anchor_create")->clicked().connect([this] {
    handleOk();
  });
  qmk_trigger_form::AddFooterButton(footer(), "Cancelar", "delete.png", "anchor_cancel")->clicked().connect([this] {
    reject();
  });
  // Enter takes the same path as the create button, including the check on who holds the type.
  contents()->enterPressed().connect([this] { handleOk(); });
  // exec returns once accept or reject has been called, so on true the handover is over and
  // createdId and createdName are set.
  return exec() == webui::DialogCode::Accepted;
}

// Uses the trigger's name for the new type, so handleOk must have settled that name first. It must
// also run before HandOver, since it writes the forced type into `trigger_`.
bool qmk_dlg_create_anchor_trigger::CreateForcedType() {
  std::unique_ptr<C_Varnex_Shared_Type> copy = baseType->CreateSubtype(*job, trigger_->trigger_name);
  if (!copy) return false;
  // With master keys active, the new type is filtered to the document's key if there is one, the
  // trigger is set to force that type, and the current document moves to it at once. Without them,
  // just the copy is made.
  if (job->MasterKeyActive()) {
    const std::string key = document ? batch->GetDocMasterKey(document, 0) : std::string();
    if (!key.empty()) job->type_detection_filter_add(copy->GetGuid(), key, -1);
    trigger_->trigger_forcetype = "true";
    trigger_->trigger_forcetype_guid = copy->GetGuid();
    if (document) {
      batch->SetDocumentType(document, copy.get(), 1);
      document->set_FieldValue("sys_forcedtype", "3", 0);
      // Keeps the GUID of the type the copy was made from on the document, next to the forced-type
      // mark.
      document->set_FieldValue("sys_forcedtype_trigger_srcid", baseType->GetGuid(), 0);
    }
  }
  return true;
}

// Moves the trigger to its new owner and saves that owner. The job takes it when triggers are not
// kept with types, and also when there is no receiving type to take it.
void qmk_dlg_create_anchor_trigger::HandOver() {
  C_Varnex_Shared_OCR_Trigger* handed = nullptr;
  if (!job->TriggersKeptWithTypes() || !receivingType) {
    handed = job->AddTrigger(std::move(trigger_));
    job->SetEdited(1);
    job->Save(0);
  } else {
    handed = receivingType->AddTrigger(std::move(trigger_));
    receivingType->SetEdited();
    receivingType->Save(*job);
  }
  // `trigger_` is empty after the move, so the id and name come from the pointer AddTrigger
  // returned.
  createdId = handed->trigger_id;
  createdName = handed->trigger_name;
}

void qmk_dlg_create_anchor_trigger::handleOk() {
  CNFLogAv log(kModule, "qmk_dlg_create_anchor_trigger::handleOk", 0);
  // Null before the form is built and again after the handover, so a repeated confirmation cannot
  // create a second trigger.
  if (!trigger_) return;
  // The receiving type (and the type the field is linked in) is stored only while nobody else
  // holds it.
  const bool stores_in_type = (job->TriggersKeptWithTypes() && receivingType) || linkFlag;
  const std::string holder = stores_in_type ? qmk_type_other_holder(receivingType, *job) : std::string();
  // Returning here leaves the dialog open with trigger and form untouched, so the user can try
  // again once the type is free.
  if (!holder.empty()) {
    qmk_show_type_held_by_other(holder);
    return;
  }
  // The checked name is set before ApplyTo and before a type is created from it.
  trigger_->trigger_name = job->CheckTriggerName(form.name->text(), baseType, nullptr);
  form.ApplyTo(*trigger_, currentPage);
  if (createTypeFlag && baseType) CreateForcedType();
  // Copied because HandOver moves the trigger out, and the link below still needs its name.
  const std::string name = trigger_->trigger_name;
  HandOver();
  // Linking comes after the handover, when the trigger is already in the job or type under this
  // name.
  if (linkFlag && workspace) {
    workspace->AddTriggerToField(targetField, name);
  } else if (linkFlag && receivingType) {
    // Run outside a workspace: the link is made in the receiving type for the session's user.
    qmk_indexview_app::LinkTriggerToZone(*receivingType, *job, qmk_app::instance()->user().id(), targetField, name);
  }
  accept();
}

int RunAnchorTrigger(qmk_anchor_trigger_context& context) {
  qmk_dlg_create_anchor_trigger dialog(context.title);
  // The target holds four floats, so the context's array must not be longer.
  std::copy(std::begin(context.rect), std::end(context.rect), dialog.rect.begin());
  dialog.linkFlag = context.field.empty() ? 0 : 1;
  dialog.currentPage = context.page_number;
  dialog.pageCount = context.page_count;
  // When a type is to be created, the copy is based on the type being refined; otherwise base and
  // receiving type are the same.
  dialog.baseType = context.create_type ? context.refine_type : context.type;
  dialog.receivingType = context.type;
  dialog.batch = context.batch;
  // A missing batch yields a null job, which ends the run below with 0.
  dialog.job = context.batch ? context.batch->GetJob() : nullptr;
  dialog.document = context.document;
  dialog.targetField = context.field;
  dialog.workspace = context.workspace;
  dialog.selectedText = context.text;
  dialog.createTypeFlag = context.create_type;
  if (!dialog.job || !dialog.ShowDialog()) return 0;
  // Written on success alone; after a cancel the context keeps what it held.
  context.created_id = dialog.createdId;
  context.created_name = dialog.createdName;
  return 1;
}
