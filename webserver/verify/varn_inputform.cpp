/*
 * Runs the data entry form of a batch page: it builds rows of controls for the job's form fields,
 * shows the document's stored values in them and writes edits back. An edit is read from its
 * control, compared, stored, passed through scripts and validation, and ends in a new binding of
 * the page, so that what those steps changed becomes visible. The updating flag separates the two
 * directions: while it is set, a changed control is not taken as an edit. CreateView has to run
 * before SetPage, since binding works on the rows built there.
 */
#include "varn_inputform.h"

#include "varn_inputform_binder.h"
#include "varn_inputform_field.h"
#include "varn_inputform_groups.h"
#include "varn_inputform_look.h"
#include "varn_inputform_popups.h"
#include "varn_inputform_rules.h"
#include "varn_inputform_scripts.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/mkv_validate.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/util/HtmlText.h>

#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WScrollArea.h>
#include <webui/WTemplate.h>

#include <iostream>
#include <vector>

namespace {

constexpr const char* kTraceModule = "varn_inputform";

using field_role = varn_inputform_field;
using Kind = varn_inputform_field::Kind;

}  // namespace

// The binder receives the groups object, so groups_ must stay declared before binder_ in the
// class: members are initialised in declaration order, whatever the order written here.
varn_inputform::varn_inputform(C_Varnex_Batch* batch)
    : batch(batch),
      groups_(std::make_unique<varn_inputform_groups>(*this, rows_)),
      binder_(std::make_unique<varn_inputform_binder>(*this, rows_, *groups_)),
      scripts_(std::make_unique<varn_inputform_scripts>(*this)) {}

varn_inputform::~varn_inputform() = default;

// Null when there is no batch; a method that has not already checked this must test the result.
C_Varnex_Job* varn_inputform::Job() const { return batch ? batch->GetJob() : nullptr; }

qmk_app& varn_inputform::App() const { return *qmk_app::instance(); }

std::string varn_inputform::Loc(const std::string& text) const { return qmk_loc(App(), text); }

// Searches the built rows rather than the job, so a job field without a row gives null. A non-null
// result can be passed to rows_.at without a further check.
varn_user_field_info* varn_inputform::FieldByName(const std::string& name) const {
  for (const auto& [field, row] : rows_)
    if (field->GetName() == name) return field;
  return nullptr;
}

// ---- Construction ----

webui::WContainerWidget* varn_inputform::CreateView(int mode_, int simple_view_) {
  CNFLogAv log(kTraceModule, "varn_inputform::CreateView");
  mode = mode_;
  simple_view = simple_view_;
  updating = 0;
  auto owned_root = std::make_unique<webui::WContainerWidget>();
  // Ownership leaves with the returned pointer: the caller has to place the widget in a parent or
  // delete it, while root goes on pointing at it.
  root = owned_root.release();
  root->setObjectName("inputform");
  auto* layout = root->setLayout(std::make_unique<webui::WHBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto scroll = std::make_unique<webui::WScrollArea>();
  doctype = nullptr;

  C_Varnex_Job* job = Job();
  auto form = varn_inputform_groups::BuildTemplate(job);
  form->setWidth(webui::WLength("380"));
  const int count = job ? job->GetUserFieldCount() : 0;
  for (int i = 0; i < count; ++i)
    if (job->GetUserField(i)->is_form_item()) BuildItem(*form, job->GetUserField(i), i);
  // The form is moved away here, so every BuildItem call must come first. The popups follow
  // because they are made by walking the finished rows.
  scroll->setWidget(std::move(form));
  CreateSuggestionPopups();
  scroll->setHorizontalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOff);
  scroll->setVerticalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  scroll->setWidth(webui::WLength("380"));
  layout->addWidget(std::move(scroll), 1);
  return root;
}

// The tests run in order, so a field that is both an XSD group and a web group heading is built as
// an XSD group. Only the last case adds to rows_ here; the group builders have their own access to
// that map.
void varn_inputform::BuildItem(webui::WTemplate& layout, varn_user_field_info* field, int index) {
  if (field_role::IsXsdGroup(*field))
    groups_->BuildXsdGroup(layout, field, index);
  else if (field_role::IsWebGroupHeading(*field))
    groups_->BuildWebGroupHeading(layout, field, index);
  else
    rows_[field] = varn_inputform_row::Build(*this, layout, field, index);
}

// ---- Page binding ----

int varn_inputform::SetPage(varn_item* page_, int log, int keep) {
  CNFLogAv log_entry(kTraceModule, "varn_inputform::SetPage");
  // A pending edit is stored first, while page and document still name the old page and updating
  // is still clear; later it would be ignored or land in the wrong document. input_Edit_Changed
  // clears current_field at once, so the SetPage call nested inside it does not come back here.
  if (document && page && current_field && !keep) input_Edit_Changed(current_field, 0);
  updating = 1;
  varn_item* previous_document = document;
  // With keep set, page_ is ignored and the present page is bound again, with the current field
  // left alone.
  if (!keep) {
    document = nullptr;
    current_field = nullptr;
    page = page_;
  }
  if (!page || !batch || !Job()) return 0;
  document = batch->GetFS().find_item_parent(page, 0);
  if (!document) return 0;
  // Moving between two pages of one document is no change, so the viewing event is logged once per
  // move to another document, and only when log is set.
  const bool document_changed = document != previous_document;
  binder_->ApplyDocumentStateRule();
  if (!keep && log && document_changed) batch->EnterpriseLogEvent(document, "UserViewDocument", "", 0, "", "");

  binder_->BindFields(document->get_FieldValue("doc_status", ""));
  if (doctype) binder_->BindDocTypeTriggers();
  // Compared with shown_document and not previous_document, because it remembers the last document
  // bound even after a call that ended without one.
  const bool new_document = document != shown_document;
  shown_document = document;
  groups_->RestoreWebGroupStates();
  C_Varnex_Job* job = Job();
  // Runs with updating still set, so control changes caused by the script are not stored as user
  // edits.
  if (!keep && !job->doc_load_script.empty()) ExecuteVBScript(job->doc_load_script, 0, "OnLoadDocument");
  updating = 0;
  if (!keep) {
    UpdateDocFieldStatus();
    if (mode == 0 && log) ApplyFocusAfterBinding(new_document);
  }
  return 1;
}

// SetPage clears current_field but not current_field_name, so on the next page the cursor returns
// to the same field. With the follow-errors setting on and a new document, the name is dropped
// first; FocusNextField then searches from the first field instead of after the old one.
void varn_inputform::ApplyFocusAfterBinding(bool new_document) {
  qmk_app& app = App();
  const std::string follow = app.has_user() ? app.user().get_param_value("qmk_indexview_followErrorsTab", "0") : "0";
  if (!current_field_name.empty()) {
    if (new_document && follow == "1") {
      current_field_name.clear();
      FocusNextField(1);
    } else {
      focus_field(current_field_name);
    }
  } else if (new_document && follow == "1") {
    FocusNextField(1);
  }
}

void varn_inputform::UpdateDocFieldStatus() { CNFLogAv log(kTraceModule, "varn_inputform::UpdateDocFieldStatus"); }

// ---- Script hooks ----

int varn_inputform::ExecuteVBScript(const std::string& source, int refresh, const std::string& event) {
  return scripts_->Execute(source, refresh, event);
}

int varn_inputform::CheckAfterVBScriptActionsBeforeSetPage() { return scripts_->ReprocessMarkedDocuments(); }

int varn_inputform::CheckAfterVBScriptActionsAfterSetPage() { return scripts_->ApplyFieldRequests(); }

// ---- Editing ----

// Tab acts when pressed: the browser moves the focus at once, and its release lands on
// the next field, where it is no longer this field's key.
void varn_inputform::handle_KeyWentUp(webui::WKeyEvent event) {
  // The text is reported before the key, so a keyAccel listener acts on a value that already
  // contains the typed character.
  fld_update_function();
  if (event.key() != webui::Key::Tab) keyAccel.emit(event);
}

void varn_inputform::handle_KeyWentDown(webui::WKeyEvent event) {
  if (event.key() == webui::Key::Tab) keyAccel.emit(event);
}

void varn_inputform::input_field_with_list_blurred(const std::string& name) { ForgetCachedPairs(name); }

// Asks for the session directly instead of through App, because here a missing session is allowed
// and simply leaves nothing to forget.
void varn_inputform::ForgetCachedPairs(const std::string& name) {
  if (qmk_app* app = qmk_app::instance()) app->client().pair_cache.erase(name);
}

void varn_inputform::CreateSuggestionPopups() {
  // Clearing first destroys the earlier popups, so a second call does not leave two on one edit.
  popups_.clear();
  qmk_app* app = qmk_app::instance();
  for (const auto& [field, row] : rows_) {
    auto* edit = dynamic_cast<webui::WLineEdit*>(row.control);
    if (!edit || !field_role::IsListField(*field)) continue;
    if (auto popup = varn_create_field_popup(app ? &app->client() : nullptr, batch, this, field, edit))
      popups_.push_back(std::move(popup));
  }
}

void varn_inputform::input_Edit_Changed_InEdit() {}

// Tells listeners what the current field holds while it is being typed; nothing is stored. The
// mutex is not recursive and stays locked during the signal, so a slot must not call this method
// again on the same thread. An enumeration sends no text.
void varn_inputform::fld_update_function() {
  if (!current_field) return;
  std::lock_guard<std::mutex> lock(edit_lock);
  const auto row = rows_.find(current_field);
  if (row == rows_.end()) return;
  webui::WFormWidget* control = row->second.control;
  switch (field_role::KindOf(*current_field)) {
    case Kind::enumeration:
      break;
    case Kind::checkbox:
      editTextChanged.emit(static_cast<webui::WCheckBox*>(control)->text(), 0);
      break;
    default: {
      const std::string text = control->valueText();
      // The second argument is the text's length in bytes, so an accented letter in UTF-8 counts
      // as two.
      editTextChanged.emit(text, static_cast<int>(text.size()));
    }
  }
  input_Edit_Changed_InEdit();
}

// Makes the field current before calling fld_update_function, which reads current_field. The focus
// script comes last, when listeners already know the field.
void varn_inputform::input_field_focussed(const std::string& name) {
  C_Varnex_Job* job = Job();
  if (!batch || !job || !document) return;
  varn_user_field_info* field = job->GetUserField(name);
  if (!field) return;
  current_field = field;
  current_field_name = name;
  const auto row = rows_.find(field);
  if (field->GetFieldType() == varn_user_field_info::type_amount && row != rows_.end()) {
    // An amount entered as an expression shows its result at rest; on focus the expression is put
    // back, selected, so the user edits the formula and not the result.
    const std::string expression = document->get_FieldValue("sysval_mexp_" + name, "");
    if (!expression.empty()) {
      row->second.control->setValueText(expression);
      row->second.SelectAll();
    }
  }
  fld_update_function();
  focusField.emit(field);
  const std::string script = field->get_property(kScriptFocus);
  if (!script.empty()) ExecuteVBScript(script, 1, "OnFocusField fld: " + name);
}

// Needs a document. The confidence, status and difference values are kept beside the field under
// names built from its own, so they must be changed together with the value.
void varn_inputform::MarkUserEdited(const std::string& name) {
  document->set_FieldValue("FIELD_OCR_CONF_" + name, "50", 0);
  document->set_FieldValue("FIELD_STATUS_" + name, "USREDIT", 0);
  document->delete_Field("sysval_ocrdif_" + name);
}

// Needs doctype to be set. Besides renaming the type, it carries the new value to the other
// documents with the same shared type id and validates each. The current document is skipped
// because its value is written by StoreEditedValue.
void varn_inputform::RenameLoadedType(const std::string& new_value) {
  C_Varnex_Job* job = Job();
  doctype->RenameType(*job, new_value);
  const std::string& share_field = job->GetUserFieldShareType();
  if (share_field.empty()) return;
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* other = tree.get_item(d);
    if (other == document || other->get_FieldValue("shared_type_id", "") != doctype->GetGuid()) continue;
    other->set_FieldValue(share_field, new_value, 1);
    batch->Validate_Item(other, "", 0, 0, 0);
  }
}

// True means the edit may go on: the field is no master field, the key already exists, or the user
// agreed to create it. Otherwise the old text is put back in the control, and the caller stores
// nothing.
bool varn_inputform::ConfirmNewMasterKey(varn_user_field_info* field, const std::string& compared,
                                         const std::string& old_value) {
  C_Varnex_Job* job = Job();
  if (!job->IsMasterField(field->GetName())) return true;
  varn_masterkey_params store(App().client(), *job);
  if (store.key_exist(compared)) return true;
  std::string text = Loc("Está creando una nueva clave maestra (%s) con el valor ‘%s’, ¿Desea continuar?");
  text = varn_inputform_rules::Filled(varn_inputform_rules::Filled(text, job->GetMasterKeysTitle()), compared);
  const auto answer = webui::WMessageBox::show(Loc("Atención"), _htmlenc(text),
                                               webui::StandardButton::Yes | webui::StandardButton::Cancel);
  if (answer == webui::StandardButton::Yes) return true;
  rows_.at(field).control->setValueText(old_value);
  return false;
}

// The updating test stops re-entry: storing an edit binds the page again, which sets control
// values and could otherwise start another edit.
void varn_inputform::input_Edit_Changed(varn_user_field_info* field, int) {
  if (updating) return;
  CNFLogAv log(kTraceModule, "varn_inputform::input_Edit_Changed");
  current_field = nullptr;
  updating = 1;
  if (!field || !document || !rows_.count(field)) {
    updating = 0;
    return;
  }
  const auto found = document->fields.find(field->GetName());
  // A field the document lacks counts as empty, so leaving an untouched empty control is not a
  // change.
  const std::string old_value = found == document->fields.end() ? std::string() : found->second;
  std::string to_store, compared;
  binder_->ReadControlValue(field, to_store, compared);
  const bool masterkey = field->GetFieldType() == varn_user_field_info::type_masterkey;
  if (masterkey && compared != old_value && doctype) RenameLoadedType(compared);
  if (compared != old_value) {
    if (!ConfirmNewMasterKey(field, compared, old_value)) {
      updating = 0;
      return;
    }
    StoreEditedValue(field, to_store, old_value);
  }
  updatedDocument.emit(document);
  updating = 0;
}

// Stores the value, runs the field's scripts and binds the page again with the new state.
void varn_inputform::StoreEditedValue(varn_user_field_info* field, const std::string& to_store,
                                      const std::string& old_value) {
  // The order matters: the value is stored before its script runs, so the script sees it, and the
  // stored value is read again afterwards because the script may have replaced it.
  C_Varnex_Job* job = Job();
  const std::string& name = field->GetName();
  MarkUserEdited(name);
  batch->SetUserFieldValue(document, name, to_store, 0, 0);
  std::cout << "---------------->SetUserFieldValue(" << name << "," << to_store << ")" << std::endl;
  scripts_->RunValueChanged(field->get_property(kScriptValueChanged), name);
  binder_->ShowStoredValue(field);
  const std::string stored = document->get_FieldValue(name, "");
  if (stored != old_value) {
    if (job->is_db_job())
      batch->EnterpriseLogEvent(document, "UserFieldValueChanged",
                                "/field:" + name + "/new_value:" + to_store + "/old_value:" + old_value, 0, "", "");
    // input_field_blurred returns early while updating is set, so the flag is lifted for this one
    // call; otherwise the end-of-edit scripts would not run.
    updating = 0;
    input_field_blurred(name);
    updating = 1;
    if (job->IsMasterField(name) || job->IsExecutedBeforeType(name)) masterKeyChanged.emit();
  }
  batch->Validate_Item(document, name, 0, 0, 0);
  batch->Validate_Item(document, "", 0, 0, 0);
  // Documents marked by a script are reprocessed before the binding, so the form shows their new
  // values. Requests about fields wait until after it, when the controls are bound.
  CheckAfterVBScriptActionsBeforeSetPage();
  SetPage(page, 0, 0);
  CheckAfterVBScriptActionsAfterSetPage();
  dataChanged.emit();
}

// The cached pairs are dropped even while updating; the rest is not done then. Only current_field
// is cleared at the end, so current_field_name still tells FocusNextField where to go on from.
void varn_inputform::input_field_blurred(const std::string& name) {
  ForgetCachedPairs(name);
  if (updating) return;
  C_Varnex_Job* job = Job();
  varn_user_field_info* field = job ? job->GetUserField(name) : nullptr;
  if (field && document) {
    // A control that already shows the result keeps the stored expression.
    const auto row = rows_.find(field);
    auto* edit = row == rows_.end() ? nullptr : dynamic_cast<webui::WLineEdit*>(row->second.control);
    if (field->GetFieldType() == varn_user_field_info::type_amount && edit &&
        varn_inputform_rules::HasExpressionOperator(edit->valueText()))
      binder_->ApplyExpressionRule(field);
    const std::string script = field->get_property(kScriptEndEdit);
    if (!script.empty()) ExecuteVBScript(script, 0, "OnEndEdit fld: " + name);
    if (!job->any_value_script.empty()) ExecuteVBScript(job->any_value_script, 0, "OnValueChangedAny");
  }
  current_field = nullptr;
}

// ---- Field operations ----

bool varn_inputform::focus_field(const std::string& name) {
  varn_user_field_info* field = FieldByName(name);
  if (!field) return false;
  const varn_inputform_row& row = rows_.at(field);
  row.control->setFocus();
  // A control that has the browser's focus already reports no focus again: the field is the
  // current one from here on.
  current_field = field;
  current_field_name = name;
  const Kind kind = field_role::KindOf(*field);
  // Check boxes and enumerations have no text to select.
  if (kind != Kind::checkbox && kind != Kind::enumeration) row.SelectAll();
  return true;
}

// Returns whether the field has a row, not whether anything changed: an enumeration is left as it
// is and still gives true. Plain text kinds also take the focus when enabled, while check boxes,
// dates and numbers do not.
bool varn_inputform::enable_field(const std::string& name, int flag) {
  varn_user_field_info* field = FieldByName(name);
  if (!field) return false;
  const varn_inputform_row& row = rows_.at(field);
  switch (field_role::KindOf(*field)) {
    case Kind::enumeration:
      return true;
    case Kind::checkbox:
    case Kind::date:
    case Kind::numeric:
      row.control->setDisabled(!flag);
      return true;
    default:
      row.control->setDisabled(!flag);
      if (flag) {
        row.control->setFocus();
        row.SelectAll();
      }
      return true;
  }
}

// Label, control and source icon are hidden together. The focus search tests the control alone, so
// a field hidden here is also passed over there.
bool varn_inputform::show_field(const std::string& name, int flag) {
  varn_user_field_info* field = FieldByName(name);
  if (!field) return false;
  const varn_inputform_row& row = rows_.at(field);
  row.control->setHidden(!flag);
  row.label->setHidden(!flag);
  row.source_icon->setHidden(!flag);
  return true;
}

void varn_inputform::handle_OnOCRZoneSelect(const std::string& data_field) {
  if (!data_field.empty()) focus_field(data_field);
}

// A field without a stored validation result counts as "1", which is no error, so the error search
// does not stop at it. The skip_current test has effect only when errors are followed.
bool varn_inputform::IsFocusCandidate(varn_user_field_info* field, int follow_errors, bool skip_current) const {
  const auto found = rows_.find(field);
  if (found == rows_.end() || found->second.control->isHidden() || found->second.control->isDisabled()) return false;
  if (!follow_errors) return true;
  if (skip_current && field->GetName() == current_field_name) return false;
  return document && document->get_FieldValue("sysval_" + field->GetName(), "1") != "1";
}

void varn_inputform::TakeFocus(varn_user_field_info* field) {
  const varn_inputform_row& row = rows_.at(field);
  row.control->setFocus();
  row.SelectAll();
}

void varn_inputform::FocusNextField(int follow_errors) {
  C_Varnex_Job* job = Job();
  if (!job) return;
  std::vector<varn_user_field_info*> visible;
  for (const auto& [field, row] : rows_)
    if (!row.control->isHidden()) visible.push_back(field);
  // With a single visible field there is nowhere to move, so the call stores that field's value
  // instead.
  if (visible.size() == 1) {
    input_Edit_Changed(visible.front(), field_role::IsListField(*visible.front()) ? 1 : 0);
    return;
  }
  const int count = job->GetUserFieldCount();
  // The search starts after the current field and then wraps round. With five fields and the
  // current one at index 2, it tries 3 and 4, then 0 to 4. With no current name, it starts at 0.
  int start = 0;
  if (!current_field_name.empty())
    for (int i = 0; i < count; ++i)
      if (job->GetUserField(i)->GetName() == current_field_name) start = i + 1;
  for (int i = start; i < count; ++i)
    if (IsFocusCandidate(job->GetUserField(i), follow_errors, false)) return TakeFocus(job->GetUserField(i));
  for (int i = 0; i < count; ++i)
    if (IsFocusCandidate(job->GetUserField(i), follow_errors, true)) return TakeFocus(job->GetUserField(i));
  // No field in error was left, so the plain next field is taken. Passing 0 ends the recursion
  // after one step.
  if (follow_errors) FocusNextField(0);
}

// Not a pure query: while the master key is undecided it also sets current_field_name, which later
// decides where the focus goes. skip_group leaves out the test for a collapsed group.
int varn_inputform::IsFieldVisible(varn_user_field_info* field, int skip_group) {
  if (!document) return 0;
  C_Varnex_Job* job = Job();
  int result = 1;
  qmk_app& app = App();
  if (field->GetVisibleTo() == "administrators" && !(app.has_user() && app.user().IsAdministrator())) result = 0;
  const std::string group = field->get_property(kWebGroup);
  if (!skip_group && !group.empty()) {
    varn_user_field_info* heading = job->GetUserField(group);
    if (heading && groups_->IsCollapsed(heading)) result = 0;
  }
  // Until the master key is decided, only the master fields and those executed before the type are
  // shown, and this choice replaces the result of the tests above.
  if (job->MasterKeyActive() && binder_->MasterKeyUndecided()) {
    if (!job->IsMasterField(field->GetName()) && !job->IsExecutedBeforeType(field->GetName())) return 0;
    current_field_name = field->GetName();
    return 1;
  }
  return result;
}

void varn_inputform::CheckCurrentDocTypeOptions(varn_user_field_info* field) { binder_->ShowDocTypeOptions(field); }

void varn_inputform::handle_FieldLabelClicked(varn_user_field_info* field) {
  if (field->GetFieldType() == varn_user_field_info::type_masterkey && Job()->MasterKeyActive() && !simple_view)
    masterKeyLabelClicked.emit();
}

// Writes the offered value straight to the document, not through the control, so the page is bound
// again to show it.
void varn_inputform::handle_FastLoadClicked(varn_user_field_info* field) {
  if (!document) return;
  const std::string& name = field->GetName();
  // The offer is kept with entities; the value loaded is the text the link shows.
  const std::string offer = varn_inputform_rules::DecodedOffer(document->get_FieldValue("sys_fastload_" + name, ""));
  MarkUserEdited(name);
  if (offer.empty()) return;
  batch->SetUserFieldValue(document, name, offer, 0, 0);
  batch->Validate_Item(document, "", 0, 0, 0);
  SetPage(page, 0, 0);
}

// Acts only while the icon is the confirm one; with another icon a click does nothing. The mask is
// saved under the document's master key, so all documents with that key are validated again for
// this field.
void varn_inputform::handle_SourceIconClicked(varn_user_field_info* field) {
  const auto row = rows_.find(field);
  if (!document || row == rows_.end() || row->second.source_icon->text() != varn_inputform_look::kConfirmIcon) return;
  const std::string& name = field->GetName();
  const std::string masterkey = batch->GetDocMasterKey(document, 0);
  const auto found = document->fields.find(name);
  const std::string value = found == document->fields.end() ? std::string() : found->second;
  mkv_validate::save_fld_mask(App().client(), masterkey, name, value);
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d)
    if (batch->GetDocMasterKey(tree.get_item(d), 0) == masterkey) batch->Validate_Item(tree.get_item(d), name, 0, 0, 0);
  SetPage(page, 0, 0);
  // SetPage was called without log and so sets no focus itself; the confirmed field gets it back
  // here.
  focus_field(name);
  // Set during the signals so that a listener changing a control does not start an edit.
  updating = 1;
  dataChanged.emit();
  updatedDocument.emit(document);
  updating = 0;
}

// ---- Groups ----

void varn_inputform::handle_WebGroupClicked(varn_user_field_info* heading, webui::WAnchor* link) {
  groups_->ToggleWebGroup(heading, link);
}

void varn_inputform::ShowWebGroup(varn_user_field_info* heading) { groups_->ShowWebGroup(heading); }

void varn_inputform::toggle_xsd_field_childs_visible(varn_user_field_info* group) { groups_->ToggleXsdChildren(group); }

void varn_inputform::toggle_xsd_group_enabled(varn_user_field_info* group, webui::WCheckBox* check) {
  groups_->ToggleXsdGroupEnabled(group, check);
}
