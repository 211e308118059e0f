/*
 * Copies a document's values, validation results and value sources into the form's row widgets,
 * and turns an edited control back into text for storing. Binding walks the job's fields in order,
 * sends groups and headings to their boxes, and takes each field that has a row through a fixed
 * chain of steps. The widgets are reused from one document to the next, so the steps also undo
 * what the previous document left behind. Later steps overwrite colours, tooltips and icons of
 * earlier ones, so their order matters. The form's current document, the row table and the
 * properties on the job's field descriptions are the shared state.
 */
#include "varn_inputform_binder.h"

#include "varn_inputform.h"
#include "varn_inputform_field.h"
#include "varn_inputform_groups.h"
#include "varn_inputform_look.h"
#include "varn_inputform_rules.h"

#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_doc.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_user_field_info.h>
#include <core/users/qmv_user.h>
#include <core/util/HtmlText.h>
#include <core/util/OcrDate.h>

#include <webui/WAnchor.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>

#include <vector>

namespace {

using field_role = varn_inputform_field;
using Kind = varn_inputform_field::Kind;
using look = varn_inputform_look;
using rules = varn_inputform_rules;

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. An empty suffix matches any text.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads a leading number, so "12abc" gives 12. Text that does not start with a number, empty text
// and a number too large for int make stoi throw, and all three give 0.
int StoredNumber(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

varn_inputform_binder::varn_inputform_binder(varn_inputform& form, varn_inputform_row::Table& rows,
                                             varn_inputform_groups& groups)
    : form_(form), rows_(rows), groups_(groups) {}

// Only "." and "," are passed on. An empty result means that there is no usable preference, either
// because the session has no user or because the parameter holds something else.
std::string varn_inputform_binder::UserSeparator() const {
  qmk_app& app = form_.App();
  if (!app.has_user()) return {};
  const std::string separator = app.user().get_param_value("user_number_format", "");
  return separator == "." || separator == "," ? separator : std::string();
}

// Takes an indexed document with a validation error back to manual indexing. With the default
// parameters ("1" for input_autoindex_docs, "0" for index_allows_validate_error_docs), a
// "user_indexed" document whose val_error is set becomes "manual_index". Exported documents and
// those without an error leave before any job parameter is read. The form must have a document. A
// status read before this call can be outdated afterwards, which matters for the doc_status handed
// to BindFields.
void varn_inputform_binder::ApplyDocumentStateRule() {
  C_Varnex_Job* job = form_.Job();
  varn_client& client = form_.App().client();
  varn_item* document = form_.document;
  const std::string status = document->get_FieldValue("doc_status", "");
  if (status == "exported" || !document->val_error) return;
  std::string autoindex;
  qmk_job::get_param(client, job->GetGuid(), "input_autoindex_docs", autoindex, "1");
  if (autoindex != "1") return;
  std::string allows;
  qmk_job::get_param(client, job->GetGuid(), "index_allows_validate_error_docs", allows, "0");
  if (allows == "1" || (status != "system_indexed" && status != "user_indexed")) return;
  C_Varnex_Batch* batch = form_.batch;
  // The position is zero-based and the log counts from one, so the item at position 0 is written
  // as docnum 1.
  const std::string description = "/docnum:" + std::to_string(batch->GetFS().find_item_position(document) + 1) +
                                  "/doc_status='manual_index'/batch:" + batch->GetGuid();
  qmv_user::log_user_activity(client, client.current_user_id(), "DocStatusChanged", description, 6,
                              document->get_guid(), "document", 0);
  // The field is changed in memory first, then qmvdoc_update is called with the same status; keep
  // the two values equal.
  document->set_FieldValue("doc_status", "manual_index", 0);
  qmk_doc::qmvdoc_update(client, batch, document, "manual_index");
}

// Requires a bound document. The status is passed in once and handed on to each field row, where
// it decides the locking.
void varn_inputform_binder::BindFields(const std::string& doc_status) {
  C_Varnex_Job* job = form_.Job();
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item()) continue;
    // The condition depends on the document, but its result is kept on the field description,
    // which outlives the binding. It is therefore worked out again each time, and before
    // BindField, which hides a row whose "active" is "0".
    if (field_role::IsXsdItem(*field) && field->get_property(varn_inputform::kXsdVisibility) == "visible_when") {
      const bool met =
          form_.batch->xsd_Check_Field_Condition(form_.document, field->get_property(varn_inputform::kXsdCondition));
      field->set_property("active", met ? "1" : "0");
    }
    if (field_role::IsXsdGroup(*field)) {
      BindXsdGroup(field);
    } else if (field_role::IsWebGroupHeading(*field)) {
      if (webui::WContainerWidget* box = groups_.Box(field)) box->setHidden(!GroupAllowed(field));
    } else {
      BindField(field, doc_status);
    }
  }
}

// True when there is no document, no master key, or more than one detected candidate: a
// sysval_mk_detected of "2" is undecided, while "1" and the default "0" are decided. A count that
// cannot be read as a number is taken as decided.
bool varn_inputform_binder::MasterKeyUndecided() {
  varn_item* document = form_.document;
  if (!document) return true;
  if (form_.batch->GetDocMasterKey(document, 0).empty()) return true;
  try {
    return std::stoi(document->get_FieldValue("sysval_mk_detected", "0")) > 1;
  } catch (const std::exception&) {
    return false;
  }
}

// While an active master key is still undecided, the answer is whether the field is the master
// field or is executed before the type. In other cases a field visible to "administrators" needs a
// session user who is one, so a session without a user is refused.
bool varn_inputform_binder::GroupAllowed(varn_user_field_info* field) {
  C_Varnex_Job* job = form_.Job();
  bool allowed = true;
  qmk_app& app = form_.App();
  if (field->GetVisibleTo() == "administrators" && !(app.has_user() && app.user().IsAdministrator())) allowed = false;
  if (job->MasterKeyActive() && MasterKeyUndecided())
    return job->IsMasterField(field->GetName()) || job->IsExecutedBeforeType(field->GetName());
  return allowed;
}

// The checkbox state comes from the document type, not from the document. Without a type or a
// checkbox, type_shows stays true and the group's visibility rests on its active state, on being
// optional and on GroupAllowed.
void varn_inputform_binder::BindXsdGroup(varn_user_field_info* field) {
  webui::WContainerWidget* box = groups_.Box(field);
  const bool optional = field_role::IsOptionalXsdGroup(*field);
  bool type_shows = true;
  webui::WCheckBox* check = groups_.Check(field);
  if (form_.doctype && check) {
    // The group's own path is the key under which its state is stored.
    type_shows = C_Varnex_Shared_Type::is_group_visible_in_doc_type(form_.App().client(), form_.doctype->GetGuid(),
                                                                    field->get_property(varn_inputform::kXsdPath));
    // Both classes are removed first because the box may still carry the one set for the previous
    // document type.
    box->removeStyleClass("qmv_group_optional_active");
    box->removeStyleClass("qmv_group_optional");
    check->setChecked(type_shows);
    field->set_property("active", type_shows ? "1" : "0");
    box->addStyleClass(type_shows ? "qmv_group_optional_active" : "qmv_group_optional");
    if (!type_shows && form_.mode != 1) box->hide();
    groups_.SetActiveOfGroupMembers(field);
  }
  // Being inactive does not by itself hide an optional group. In mode 1 it stays on screen so that
  // its checkbox can be ticked again; in mode 0 it is shown only if the type shows it. For
  // example, type_shows false gives a hidden box in mode 0 and a visible one in mode 1, provided
  // GroupAllowed agrees.
  bool shown = (field->is_active() || optional) && GroupAllowed(field);
  if (optional) shown = shown && (form_.mode == 1 || type_shows);
  box->setHidden(!shown);
}

// Fields without a row are skipped. BindSourceIcon resets the control's background to white, so
// BindLock has to follow it or the locked colour would be lost. BindMaskConfirmation comes last
// because it replaces the icon, tooltip and cursor which BindSourceIcon has just set.
void varn_inputform_binder::BindField(varn_user_field_info* field, const std::string& doc_status) {
  const auto found = rows_.find(field);
  if (found == rows_.end()) return;
  const varn_inputform_row& row = found->second;
  varn_item* document = form_.document;
  const std::string& name = field->GetName();
  std::string value;
  form_.batch->GetUserFieldValue(document, name, value, "");
  // A document without a stored flag for the field counts as invalid, like any flag other than
  // "1".
  const auto flag = document->fields.find("sysval_" + name);
  const bool valid = flag != document->fields.end() && flag->second == "1";
  // The core stores its messages as translation keys.
  const std::string stored_message = document->get_FieldValue("sysval_txt_" + name, "");
  // Only the part after the error prefix is a translation key, so the prefix is cut off, the rest
  // translated and the prefix put back. If the stored text has 14 characters and the bare key 10,
  // substr keeps the first 4. This relies on the bare text being the tail of the stored one.
  const std::string bare = rules::WithoutErrorPrefix(stored_message);
  const std::string message = stored_message.substr(0, stored_message.size() - bare.size()) + form_.Loc(bare);
  BindValidity(row, valid, bare);
  BindValue(field, row, value);
  if (field_role::KindOf(*field) != Kind::checkbox)
    look::SetBorder(*row.control, valid ? webui::WColor(152, 251, 152) : webui::WColor("red"));
  BindFastLoad(field, row);
  const bool visible = form_.IsFieldVisible(field, 0) && field->get_property("active") != "0";
  row.SetVisible(visible, false);
  row.label->setHeight(webui::WLength(visible ? 20 : 0));
  BindBadge(field, row, valid, message, visible);
  BindSourceIcon(field, row);
  BindLock(field, row, doc_status);
  BindMaskConfirmation(field, row);
}

// Takes the untranslated message without its prefix and translates it here; the badge receives the
// already translated text with the prefix. The valid branch clears the tooltip and the red class
// that an invalid value may have left.
void varn_inputform_binder::BindValidity(const varn_inputform_row& row, bool valid, const std::string& bare_message) {
  if (valid) {
    row.control->setToolTip("");
    row.label->removeStyleClass("btn-danger");
    row.label->setToolTip(form_.Loc("Campo OK"));
    return;
  }
  const std::string shown = form_.Loc(bare_message);
  row.control->setToolTip(shown);
  row.label->setToolTip(shown);
  row.label->addStyleClass("btn-danger");
}

void varn_inputform_binder::BindValue(varn_user_field_info* field, const varn_inputform_row& row,
                                      const std::string& value) {
  webui::WFormWidget* control = row.control;
  // The casts below are unchecked, so KindOf must agree with the kind of control that was built
  // for the row.
  switch (field_role::KindOf(*field)) {
    case Kind::enumeration: {
      auto* combo = static_cast<webui::WComboBox*>(control);
      // Entries are compared by the value ComboEntryValue extracts, not by their full text. The
      // loop does not stop at a match, so the last of several equal entries is selected.
      for (int i = 0; i < combo->count(); ++i)
        if (rules::ComboEntryValue(combo->itemText(i)) == value) combo->setCurrentIndex(i);
      return;
    }
    case Kind::checkbox: {
      auto* check = static_cast<webui::WCheckBox*>(control);
      // Any value other than the checked text, including an empty one, shows as unticked. The
      // caption shows the stored value itself.
      check->setChecked(value == field->GetCheckedText());
      check->setText(value);
      return;
    }
    case Kind::numeric:
      control->setValueText(value);
      control->setDisabled(field->get_property("editable") == "0");
      if (field->get_property("editable") == "0") look::SetBackground(*control, look::LockedBackground());
      return;
    case Kind::masterkey: {
      control->setValueText(value);
      if (form_.Job()->MasterKeyActive()) ShowDocTypeOptions(field);
      qmk_app& app = form_.App();
      if (!(app.has_user() && app.user().IsEditor())) {
        control->disable();
        look::SetBackground(*control, look::LockedBackground());
      }
      return;
    }
    default:
      control->setValueText(value);
  }
}

// Without a document, or in the simple view, the label is the plain name. Otherwise it becomes a
// link with the number of types for the document's master key, such as "(3)" before the name. The
// name is escaped because the label text is markup.
void varn_inputform_binder::ShowDocTypeOptions(varn_user_field_info* field) {
  const auto found = rows_.find(field);
  if (found == rows_.end()) return;
  webui::WLabel* label = found->second.label;
  const std::string name = _htmlenc(field->GetDisplayName());
  if (!form_.document || form_.simple_view) {
    label->setText(name);
    return;
  }
  const int count = form_.Job()->type_detection_masterkey_types_count(form_.batch->GetDocMasterKey(form_.document, 0));
  label->setText("<img src='qmv/icons_o/16x16/information.png'/><a href='#'>(" + std::to_string(count) + ")" + name +
                 "</a>");
  label->setToolTip(
      rules::FilledNumber(form_.Loc("%d tipo(s) de documento disponibles. Click para ver más opciones"), count));
}

// Rows without a suggestion link are left alone. The link is disabled when the document has no
// offer, so the other path must enable it again for the next document that has one.
void varn_inputform_binder::BindFastLoad(varn_user_field_info* field, const varn_inputform_row& row) {
  webui::WAnchor* link = row.fastload_link;
  if (!link) return;
  const std::string offer = form_.document->get_FieldValue("sys_fastload_" + field->GetName(), "");
  if (offer.empty()) {
    link->setToolTip(form_.Loc("No hay sugerencia"));
    link->setText(std::string(look::kFastLoadIcon) + "....");
    link->disable();
    return;
  }
  const std::string decoded = rules::DecodedOffer(offer);
  link->setTabIndex(-1);
  link->setToolTip(rules::Filled(form_.Loc("Cargar valor '%s'"), decoded));
  // Escaping comes after FastLoadShownOffer, which therefore works on plain characters rather than
  // on HTML entities. The tooltip carries the whole decoded value.
  link->setText(std::string(look::kFastLoadIcon) + _htmlenc(rules::FastLoadShownOffer(decoded)));
  link->enable();
}

// A date field keeps its badge even when valid, to show the expected format. An invalid date joins
// both parts, as in "format - message", and the separator is left out if either is empty. Other
// fields have a badge only while invalid, and a hidden row hides it in every case.
void varn_inputform_binder::BindBadge(varn_user_field_info* field, const varn_inputform_row& row, bool valid,
                                      const std::string& message, bool visible) {
  webui::WLabel* badge = row.status_badge;
  look::SetCursor(*badge, webui::Cursor::PointingHand);
  badge->addStyleClass("label");
  badge->addStyleClass("label-pill");
  const bool date = field->GetFieldType() == varn_user_field_info::type_date;
  if (valid && !date) {
    badge->setText("");
    badge->hide();
    badge->removeStyleClass("label-danger");
    return;
  }
  std::string text = date ? form_.App().client().getDateFormat() : std::string();
  if (!valid) text += (text.empty() || message.empty() ? "" : " - ") + message;
  badge->setToolTip(text);
  badge->setText(_htmlenc(rules::BadgeShownText(text)));
  badge->setHidden(!visible);
  badge->toggleStyleClass("label-danger", !valid);
  badge->toggleStyleClass("label-info", valid);
}

// A master key field with a recognised forced type gets its own colour, icon and tip, and returns
// before the ordinary source is looked at. For other fields the source code picks the icon, and a
// missing OCR confidence counts as 50. The white background set at the start also removes a forced
// colour left by an earlier document.
void varn_inputform_binder::BindSourceIcon(varn_user_field_info* field, const varn_inputform_row& row) {
  webui::WLabel* icon = row.source_icon;
  varn_item* document = form_.document;
  const std::string& name = field->GetName();
  look::SetBackground(*row.control, look::White());
  look::SetCursor(*icon, webui::Cursor::WhatsThis);
  // A source without a tip of its own shows none, not the previous document's.
  icon->setToolTip("");
  rules::ForcedTypeLook forced;
  if (field->GetFieldType() == varn_user_field_info::type_masterkey &&
      rules::ForcedType(document->get_FieldValue("sys_forcedtype", ""), forced)) {
    look::SetBackground(*row.control, webui::WColor(forced.red, forced.green, forced.blue));
    icon->setText(forced.icon);
    icon->setToolTip(form_.Loc(forced.tooltip_key));
    return;
  }
  const std::string code = document->get_FieldValue("FIELD_STATUS_" + name, "");
  const int confidence = rules::OcrConfidence(document->get_FieldValue("FIELD_OCR_CONF_" + name, "50"));
  const int level = rules::OcrLevel(confidence);
  icon->setText(rules::SourceIcon(code, level));
  if (code == "OCR")
    icon->setToolTip(rules::FilledNumber(form_.Loc(rules::OcrTooltipKey(level)), confidence));
  else if (!rules::SourceTooltipKey(code).empty())
    icon->setToolTip(form_.Loc(rules::SourceTooltipKey(code)));
}

// Indexed and exported documents are both locked, but only the indexed ones get the tip about
// reactivating, which replaces the validation tooltip. With "manual_index", a field whose
// "editable" is "0" is still disabled, without that tip.
void varn_inputform_binder::BindLock(varn_user_field_info* field, const varn_inputform_row& row,
                                     const std::string& status) {
  webui::WFormWidget* control = row.control;
  const bool indexed = status == "system_indexed" || status == "user_indexed";
  const bool locked = indexed || status == "exported";
  if (locked) look::SetBackground(*control, look::LockedBackground());
  if (indexed)
    control->setToolTip(
        form_.Loc("El documento está marcado como indexado, haga click en el teclado para reactivar la edición"));
  const bool disabled = locked || field->get_property("editable") == "0";
  if (disabled) look::SetBackground(*control, look::LockedBackground());
  control->setDisabled(disabled);
}

// Offers the source icon as a confirm button when the validation source ends in
// MKV_PREVIOUS_VALUES and the stored state is exactly "0". A missing state reads as empty and
// leaves the normal icon.
void varn_inputform_binder::BindMaskConfirmation(varn_user_field_info* field, const varn_inputform_row& row) {
  if (!EndsWith(field->GetValidationSource(), "MKV_PREVIOUS_VALUES")) return;
  if (form_.document->get_FieldValue("varnsys_mkvvalv_st_" + field->GetName(), "") != "0") return;
  webui::WLabel* icon = row.source_icon;
  icon->setText(look::kConfirmIcon);
  icon->setToolTip(form_.Loc("Confirmar como valor válido para este campo"));
  look::SetCursor(*icon, webui::Cursor::PointingHand);
}

// Both the document type and the page must be set, as neither is checked here. Linked positions
// are updated before the triggers take their state, condition and rectangle from the page; a
// trigger the page knows nothing about gets 0 and empty texts.
void varn_inputform_binder::BindDocTypeTriggers() {
  C_Varnex_Shared_Type* doctype = form_.doctype;
  varn_item* page = form_.page;
  for (const auto& data_field : doctype->fields)
    C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(data_field.get(), page, nullptr,
                                                                                    nullptr, form_.batch);
  int owned = 0;
  std::vector<C_Varnex_Shared_OCR_Trigger*> triggers = form_.Job()->GetTriggersVector(doctype, nullptr, owned);
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    const std::string& name = trigger->trigger_name;
    trigger->set_state(StoredNumber(page->get_FieldValue("trigger_stat_" + name, "0")));
    trigger->set_condition(page->get_FieldValue("trigger_condition_" + name, ""));
    trigger->set_rect(page->get_FieldValue("trigger_rect_" + name, ""));
  }
  // GetTriggersVector reports through owned whether the caller must free the triggers. Deleting
  // them when it is 0 would destroy objects still held elsewhere.
  if (owned)
    for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) delete trigger;
}

// Produces two forms of the edited value. For dates to_store keeps the typed text and compared is
// the converted date; for numbers it is the reverse, with to_store converted and compared as
// typed. The other kinds give the same text for both. The field must have a row, since at() throws
// otherwise.
void varn_inputform_binder::ReadControlValue(varn_user_field_info* field, std::string& to_store,
                                             std::string& compared) {
  webui::WFormWidget* control = rows_.at(field).control;
  const std::string text = control->valueText();
  varn_client& client = form_.App().client();
  switch (field_role::KindOf(*field)) {
    case Kind::enumeration:
      to_store = compared = rules::ComboEntryValue(text);
      return;
    case Kind::checkbox:
      to_store = compared =
          static_cast<webui::WCheckBox*>(control)->isChecked() ? field->GetCheckedText() : field->GetUncheckedText();
      return;
    case Kind::date:
      to_store = text;
      compared = f_ocr_todate(text, 0, client.GetDateMinYear(), client.GetDateMaxYear(), client.getDateFormat(),
                              client.getDateFormat(), nullptr, nullptr);
      return;
    case Kind::numeric:
      compared = text;
      if (field->GetFieldType() == varn_user_field_info::type_amount) {
        to_store = rules::AmountValue(text, rules::AmountDecimals(field->get_property(varn_inputform::kDecimals)),
                                      UserSeparator());
        // Runs after the conversion because it can replace the text in the control. Both outputs
        // come from the text read at the start, so they still reflect what was typed.
        ApplyExpressionRule(field);
      } else {
        to_store = rules::NumericValue(text, UserSeparator());
      }
      return;
    default:
      to_store = compared = text;
  }
}

// Puts the document's value back into the control without touching validity, badge, icon or lock.
// The field needs a row and the form a document.
void varn_inputform_binder::ShowStoredValue(varn_user_field_info* field) {
  const varn_inputform_row& row = rows_.at(field);
  const std::string stored = form_.document->get_FieldValue(field->GetName(), "");
  if (auto* check = dynamic_cast<webui::WCheckBox*>(row.control)) {
    check->setChecked(stored == field->GetCheckedText());
    check->setText(stored);
    return;
  }
  // A combo entry's text can differ from its value, so the stored value goes through BindValue,
  // which finds the matching entry.
  if (dynamic_cast<webui::WComboBox*>(row.control)) {
    BindValue(field, row, stored);
    return;
  }
  row.control->setValueText(stored);
}

// Keeps the typed expression beside the field and shows its result instead. If "10+5" evaluates,
// "sysval_mexp_" plus the field name holds "10+5" and the edit shows the result. Nothing happens
// without a document, a row or a line edit.
void varn_inputform_binder::ApplyExpressionRule(varn_user_field_info* field) {
  const auto found = rows_.find(field);
  varn_item* document = form_.document;
  auto* edit = found == rows_.end() ? nullptr : dynamic_cast<webui::WLineEdit*>(found->second.control);
  if (!edit || !document) return;
  const std::string text = edit->valueText();
  const std::string key = "sysval_mexp_" + field->GetName();
  std::string result;
  const auto outcome = rules::EvaluateAmount(
      text, rules::AmountDecimals(field->get_property(varn_inputform::kDecimals)), UserSeparator(), result);
  // A failed expression is stored as typed, so it no longer has an expression behind it.
  if (outcome != rules::Expression::evaluated) {
    document->delete_Field(key);
    return;
  }
  // The text was copied out of the edit earlier, so overwriting the edit with the result does not
  // lose the expression.
  document->set_FieldValue(key, text, 0);
  edit->setValueText(result);
}
