#include "varn_inputform.h"

#include "varn_inputform_rules.h"
#include "varn_script_batch.h"
#include "varn_script_document.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_doc.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/mkv_validate.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/CBatch_processing.h>
#include <core/script/CScripter.h>
#include <core/users/qmv_user.h>
#include <core/util/HtmlText.h>
#include <core/util/OcrDate.h>

#include <webui/KeyRule.h>
#include <webui/WAnchor.h>
#include <webui/WApplication.h>
#include <webui/WBorder.h>
#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WFont.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kTraceModule = "varn_inputform";
constexpr const char* kArrowDown = "<img src='qmv/icons_o/16x16/navigate_down2.png'/>";
constexpr const char* kArrowRight = "<img src='qmv/icons_o/16x16/navigate_right2.png'/>";
constexpr const char* kConfirmIcon = "<img src='qmv/icons_o/16x16/add.png'/>";
constexpr const char* kFastLoadIcon = "<img src='qmv/icons_o/16x16/media_rewind.png'/>";
constexpr const char* kNoMasterKey = "NOMASTERKEYDEF";

const webui::WColor kLockedBackground(225, 225, 225);
const webui::WColor kWhite(255, 255, 255);

std::string Format(const std::string& pattern, const std::string& a) {
  std::string out = pattern;
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, a);
  return out;
}

std::string FormatInt(const std::string& pattern, int value) {
  std::string out = pattern;
  const auto at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(value));
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) parts.push_back(line);
  return parts;
}

// Entities of a fast-load offer back to their characters.
std::string DecodedOffer(std::string text) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}};
  for (const auto& [entity, character] : entities)
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  return text;
}

void SetBorder(webui::WWidget& widget, const webui::WColor& color) {
  widget.decorationStyle().setBorder(webui::WBorder(webui::BorderStyle::Solid, webui::BorderWidth::Thin, color));
}

void SetBackground(webui::WWidget& widget, const webui::WColor& color) {
  widget.decorationStyle().setBackgroundColor(color);
}

void SetCursor(webui::WWidget& widget, webui::Cursor cursor) { widget.decorationStyle().setCursor(cursor); }

void SetBold(webui::WWidget& widget) {
  webui::WFont font;
  font.setWeight(webui::FontWeight::Bold);
  widget.decorationStyle().setFont(font);
}

// Keys whose browser default the workspace's shortcuts take over.
std::vector<webui::KeyRule> FormKeyRules() {
  using webui::KeyboardModifier;
  const webui::WFlags<KeyboardModifier> none;
  const webui::WFlags<KeyboardModifier> ctrl(KeyboardModifier::Control);
  const webui::WFlags<KeyboardModifier> shift(KeyboardModifier::Shift);
  return {{96, 105, ctrl, none},  {37, 40, ctrl, none},   {33, 34, none, none},   {35, 36, ctrl, none},
          {107, 107, ctrl, none}, {109, 109, ctrl, none}, {112, 116, none, none}, {9, 9, none, shift}};
}

}  // namespace

varn_inputform::varn_inputform(C_Varnex_Batch* batch) : batch(batch) {}

varn_inputform::~varn_inputform() = default;

// ---- Field kinds ----

bool varn_inputform::IsXsdItem(const varn_user_field_info& field) { return field.get_property(kXsdItem) == "1"; }

bool varn_inputform::IsXsdGroup(const varn_user_field_info& field) {
  return IsXsdItem(field) && field.get_property(kXsdGroup) == "1";
}

bool varn_inputform::IsWebGroupHeading(const varn_user_field_info& field) {
  return field.get_property(kWebGroupHeading) == "true";
}

bool varn_inputform::IsListField(const varn_user_field_info& field) {
  return field.GetFieldType() == varn_user_field_info::type_list || !field.GetListName().empty();
}

varn_inputform::Kind varn_inputform::KindOf(const varn_user_field_info& field) {
  if (IsXsdItem(field) && !field.get_property(kXsdEnumTexts).empty()) return Kind::enumeration;
  switch (field.GetFieldType()) {
    case varn_user_field_info::type_checkbox:
      return Kind::checkbox;
    case varn_user_field_info::type_date:
      return Kind::date;
    case varn_user_field_info::type_amount:
    case varn_user_field_info::type_integer:
    case varn_user_field_info::type_number:
      return Kind::numeric;
    case varn_user_field_info::type_masterkey:
      return Kind::masterkey;
    default:
      return Kind::text;
  }
}

C_Varnex_Job* varn_inputform::Job() const { return batch ? batch->GetJob() : nullptr; }

qmk_app& varn_inputform::App() const { return *qmk_app::instance(); }

std::string varn_inputform::Loc(const std::string& text) const { return qmk_loc(App(), text); }

std::string varn_inputform::UserSeparator() const {
  qmk_app& app = App();
  if (!app.has_user()) return {};
  const std::string separator = app.user().get_param_value("user_number_format", "");
  return separator == "." || separator == "," ? separator : std::string();
}

varn_user_field_info* varn_inputform::FieldByName(const std::string& name) const {
  for (const auto& [field, control] : controls)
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
  root = owned_root.release();
  root->setObjectName("inputform");
  auto* layout = root->setLayout(std::make_unique<webui::WHBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto scroll = std::make_unique<webui::WScrollArea>();
  doctype = nullptr;

  C_Varnex_Job* job = Job();
  std::string source;
  const int count = job ? job->GetUserFieldCount() : 0;
  for (int i = 0; i < count; ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item()) continue;
    const std::string n = std::to_string(i);
    if (IsXsdGroup(*field) || IsWebGroupHeading(*field))
      source += "<div class=\"row qmv_vrow\"><div class=\"col-md-12 qmv_vcol\">${Group_" + n + "}</div></div>";
    else
      source += "<div class=\"row qmv_vrow\"><div class=\"col-md-4 qmv_vcol\">${Label_" + n +
                "}</div><div class=\"col-md-8 qmv_vcol\">${Control_" + n + "}</div></div>";
  }
  auto form = std::make_unique<webui::WTemplate>(source);
  form->setWidth(webui::WLength("380"));
  for (int i = 0; i < count; ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item()) continue;
    if (IsXsdGroup(*field))
      BuildXsdGroup(*form, field, i);
    else if (IsWebGroupHeading(*field))
      BuildWebGroupHeading(*form, field, i);
    else
      BuildFieldRow(*form, field, i);
  }
  scroll->setWidget(std::move(form));
  scroll->setHorizontalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOff);
  scroll->setVerticalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  scroll->setWidth(webui::WLength("380"));
  layout->addWidget(std::move(scroll), 1);
  return root;
}

void varn_inputform::BuildXsdGroup(webui::WTemplate& form, varn_user_field_info* field, int index) {
  const bool optional = field->get_property(kXsdVisibility) == "visible_bydoctype";
  auto box = std::make_unique<webui::WContainerWidget>();
  box->setStyleClass(optional ? "qmv_group_optional" : "qmv_group_box");
  box->setObjectName("group_" + field->GetName());
  SetCursor(*box, webui::Cursor::PointingHand);
  if (optional) {
    auto* check = box->addNew<webui::WCheckBox>();
    check->setToolTip(Loc("Permite mostrar/ocultar este grupo para este tipo de documento"));
    SetCursor(*check, webui::Cursor::PointingHand);
    check->setAttributeValue("tabindex", "-1");
    check->setHidden(mode != 1);
    check->setObjectName("groupcheck_" + field->GetName());
    xsd_group_checks[field] = check;
    check->clicked().connect([this, field, check] { toggle_xsd_group_enabled(field, check); });
  }
  auto* label = box->addNew<webui::WLabel>(std::string(kArrowDown) + "&nbsp;" + _htmlenc(field->GetDisplayName()));
  SetBold(*label);
  label->setToolTip(field->description);
  SetCursor(*label, webui::Cursor::PointingHand);
  label->setObjectName("grouplabel_" + field->GetName());
  label->clicked().connect([this, field] { toggle_xsd_field_childs_visible(field); });
  group_boxes[field] = box.get();
  group_labels[field] = label;
  xsd_group_expanded[field] = 1;
  form.bindWidget("Group_" + std::to_string(index), std::move(box));
}

void varn_inputform::BuildWebGroupHeading(webui::WTemplate& form, varn_user_field_info* field, int index) {
  auto box = std::make_unique<webui::WContainerWidget>();
  box->setStyleClass("qmv_group_box");
  box->setObjectName("group_" + field->GetName());
  group_boxes[field] = box.get();
  const std::string name = _htmlenc(field->GetName());
  if (field->get_property(kWebGroupCollapsible) == "true") {
    auto* link = box->addNew<webui::WAnchor>(webui::WLink("#"), std::string(kArrowDown) + name);
    link->setHeight(webui::WLength(20));
    SetBold(*link);
    link->setToolTip(Loc("Click para expandir/contraer grupo"));
    link->setObjectName("grouplink_" + field->GetName());
    webgroup_links[field] = link;
    link->clicked().connect([this, field, link] { handle_WebGroupClicked(field, link); });
  } else {
    auto* text = box->addNew<webui::WText>(name);
    text->setHeight(webui::WLength(20));
    SetBold(*text);
    group_labels[field] = text;
  }
  form.bindWidget("Group_" + std::to_string(index), std::move(box));
}

std::unique_ptr<webui::WFormWidget> varn_inputform::BuildControl(varn_user_field_info* field) {
  const Kind kind = KindOf(*field);
  if (kind == Kind::enumeration) {
    auto combo = std::make_unique<webui::WComboBox>();
    const auto texts = SplitLines(field->get_property(kXsdEnumTexts));
    const auto values = SplitLines(field->get_property(kXsdEnumValues));
    for (std::size_t i = 0; i < texts.size(); ++i)
      combo->addItem(varn_inputform_rules::ComboEntryText(texts[i], i < values.size() ? values[i] : std::string()));
    return combo;
  }
  if (kind == Kind::checkbox) {
    auto check = std::make_unique<webui::WCheckBox>();
    return check;
  }
  auto edit = std::make_unique<webui::WLineEdit>();
  edit->setAutoComplete(false);
  return edit;
}

void varn_inputform::BuildFieldRow(webui::WTemplate& form, varn_user_field_info* field, int index) {
  const std::string n = std::to_string(index);
  const std::string& name = field->GetName();
  auto label = std::make_unique<webui::WLabel>(_htmlenc(field->GetDisplayName()) + (IsXsdItem(*field) ? ":" : ""));
  label->setStyleClass("text-right");
  SetCursor(*label, webui::Cursor::PointingHand);
  label->setObjectName("label_" + name);
  label->clicked().connect([this, field] { handle_FieldLabelClicked(field); });
  labels[field] = label.get();
  form.bindWidget("Label_" + n, std::move(label));

  auto owned_control = BuildControl(field);
  webui::WFormWidget* control = owned_control.get();
  control->setObjectName("field_" + name);
  const bool masterkey = field->GetFieldType() == varn_user_field_info::type_masterkey;
  control->setReadOnly(masterkey ? mode == 0 : field->get_property("editable") == "0");
  webui::preventDefaultKeys(*control, FormKeyRules());
  controls[field] = control;

  auto table = std::make_unique<webui::WTable>();
  table->setStyleClass("qmv_form_group_table");
  table->elementAt(0, 0)->addWidget(std::move(owned_control));
  int icon_column = 1;
  if (field->get_property(kFastLoad) == "true") {
    auto* link =
        table->elementAt(0, 1)->addNew<webui::WAnchor>(webui::WLink("#"), std::string(kFastLoadIcon) + ".....");
    link->setAttributeValue("tabindex", "-1");
    link->setObjectName("fastload_" + name);
    link->clicked().connect([this, field] { handle_FastLoadClicked(field); });
    fastload_links[field] = link;
    icon_column = 2;
  }
  webui::WTableCell* icon_cell = table->elementAt(0, icon_column);
  icon_cell->setWidth(webui::WLength(17));
  auto* icon = icon_cell->addNew<webui::WLabel>("<img src='qmv/icons_o/csm16x16/DEF.png'/>");
  icon->setWidth(webui::WLength(16));
  icon->setObjectName("source_" + name);
  icon->clicked().connect([this, field] { handle_SourceIconClicked(field); });
  source_icons[field] = icon;
  auto* badge = table->elementAt(1, 0)->addNew<webui::WLabel>();
  badge->hide();
  badge->setObjectName("badge_" + name);
  status_badges[field] = badge;
  form.bindWidget("Control_" + n, std::move(table));
  ConnectControl(field, control);
}

void varn_inputform::ConnectControl(varn_user_field_info* field, webui::WFormWidget* control) {
  const std::string name = field->GetName();
  control->changed().connect([this, field] { input_Edit_Changed(field, 0); });
  control->focussed().connect([this, name] { input_field_focussed(name); });
  if (dynamic_cast<webui::WComboBox*>(control)) return;
  control->keyWentUp().connect([this](webui::WKeyEvent event) { handle_KeyWentUp(event); });
  control->keyWentDown().connect([this](webui::WKeyEvent event) { handle_KeyWentDown(event); });
  if (IsListField(*field) && dynamic_cast<webui::WLineEdit*>(control))
    control->blurred().connect([this, name] { input_field_with_list_blurred(name); });
}

// ---- Page binding ----

int varn_inputform::SetPage(varn_item* page_, int log, int keep) {
  CNFLogAv log_entry(kTraceModule, "varn_inputform::SetPage");
  if (document && page && current_field && !keep) input_Edit_Changed(current_field, 0);
  updating = 1;
  varn_item* previous_document = document;
  if (!keep) {
    document = nullptr;
    current_field = nullptr;
    page = page_;
  }
  if (!page || !batch || !Job()) return 0;
  document = batch->GetFS().find_item_parent(page, 0);
  if (!document) return 0;
  const bool document_changed = document != previous_document;
  ApplyDocumentStateRule();
  if (!keep && log && document_changed) batch->EnterpriseLogEvent(document, "UserViewDocument", "", 0, "", "");

  const std::string doc_status = document->get_FieldValue("doc_status", "");
  C_Varnex_Job* job = Job();
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item()) continue;
    if (IsXsdItem(*field) && field->get_property(kXsdVisibility) == "visible_when")
      field->set_property("active",
                          batch->xsd_Check_Field_Condition(document, field->get_property(kXsdCondition)) ? "1" : "0");
    if (IsXsdGroup(*field)) {
      BindXsdGroup(field);
    } else if (IsWebGroupHeading(*field)) {
      if (group_boxes.count(field)) group_boxes[field]->setHidden(!GroupAllowed(field));
    } else {
      BindField(field, doc_status);
    }
  }
  if (doctype) BindDocTypeTriggers();
  const bool new_document = document != shown_document;
  shown_document = document;
  RestoreWebGroupStates();
  if (!keep && !job->doc_load_script.empty()) ExecuteVBScript(job->doc_load_script, 0, "OnLoadDocument");
  updating = 0;
  if (!keep) {
    UpdateDocFieldStatus();
    if (mode == 0 && log) ApplyFocusAfterBinding(new_document);
  }
  return 1;
}

void varn_inputform::ApplyDocumentStateRule() {
  C_Varnex_Job* job = Job();
  varn_client& client = App().client();
  const std::string status = document->get_FieldValue("doc_status", "");
  if (status == "exported" || !document->val_error) return;
  std::string autoindex;
  qmk_job::get_param(client, job->GetGuid(), "input_autoindex_docs", autoindex, "1");
  if (autoindex != "1") return;
  std::string allows;
  qmk_job::get_param(client, job->GetGuid(), "index_allows_validate_error_docs", allows, "0");
  if (allows == "1" || (status != "system_indexed" && status != "user_indexed")) return;
  const std::string description = "/docnum:" + std::to_string(batch->GetFS().find_item_position(document) + 1) +
                                  "/doc_status='manual_index'/batch:" + batch->GetGuid();
  qmv_user::log_user_activity(client, client.current_user_id(), "DocStatusChanged", description, 6,
                              document->get_guid(), "document", 0);
  document->set_FieldValue("doc_status", "manual_index", 0);
  qmk_doc::qmvdoc_update(client, batch, document, "manual_index");
}

bool varn_inputform::MasterKeyUndecided() {
  if (!document) return true;
  if (batch->GetDocMasterKey(document, 0).empty()) return true;
  try {
    return std::stoi(document->get_FieldValue("sysval_mk_detected", "0")) > 1;
  } catch (const std::exception&) {
    return false;
  }
}

bool varn_inputform::GroupAllowed(varn_user_field_info* field) {
  C_Varnex_Job* job = Job();
  bool allowed = true;
  qmk_app& app = App();
  if (field->GetVisibleTo() == "administrators" && !(app.has_user() && app.user().IsAdministrator())) allowed = false;
  if (job->MasterKeyActive() && MasterKeyUndecided())
    return job->IsMasterField(field->GetName()) || job->IsExecutedBeforeType(field->GetName());
  return allowed;
}

void varn_inputform::SetActiveOfGroupMembers(varn_user_field_info* group) {
  C_Varnex_Job* job = Job();
  const std::string active = group->get_property("active", "1");
  const std::string path = group->get_property(kXsdPath);
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (IsXsdItem(*field) && field->get_property(kXsdParentPath) == path) field->set_property("active", active);
  }
}

void varn_inputform::BindXsdGroup(varn_user_field_info* field) {
  webui::WContainerWidget* box = group_boxes[field];
  const bool optional = field->get_property(kXsdVisibility) == "visible_bydoctype";
  bool type_shows = true;
  if (doctype && xsd_group_checks.count(field)) {
    // The group's own path is the key under which its state is stored.
    type_shows = C_Varnex_Shared_Type::is_group_visible_in_doc_type(App().client(), doctype->GetGuid(),
                                                                    field->get_property(kXsdPath));
    box->removeStyleClass("qmv_group_optional_active");
    box->removeStyleClass("qmv_group_optional");
    webui::WCheckBox* check = xsd_group_checks[field];
    check->setChecked(type_shows);
    field->set_property("active", type_shows ? "1" : "0");
    box->addStyleClass(type_shows ? "qmv_group_optional_active" : "qmv_group_optional");
    if (!type_shows && mode != 1) box->hide();
    SetActiveOfGroupMembers(field);
  }
  bool shown = (field->is_active() || optional) && GroupAllowed(field);
  if (optional) shown = shown && (mode == 1 || type_shows);
  box->setHidden(!shown);
}

void varn_inputform::SetRowVisible(varn_user_field_info* field, bool visible, bool with_badge) {
  if (controls.count(field)) controls[field]->setHidden(!visible);
  if (labels.count(field)) labels[field]->setHidden(!visible);
  if (source_icons.count(field)) source_icons[field]->setHidden(!visible);
  if (fastload_links.count(field)) fastload_links[field]->setHidden(!visible);
  if (with_badge && status_badges.count(field)) status_badges[field]->setHidden(!visible);
}

void varn_inputform::BindField(varn_user_field_info* field, const std::string& doc_status) {
  webui::WFormWidget* control = controls[field];
  webui::WLabel* label = labels[field];
  if (!control || !label) return;
  const std::string& name = field->GetName();
  std::string value;
  batch->GetUserFieldValue(document, name, value, "");
  const auto flag = document->fields.find("sysval_" + name);
  const bool valid = flag != document->fields.end() && flag->second == "1";
  // The core stores its messages as translation keys.
  const std::string stored_message = document->get_FieldValue("sysval_txt_" + name, "");
  const std::string bare = varn_inputform_rules::WithoutErrorPrefix(stored_message);
  const std::string message = stored_message.substr(0, stored_message.size() - bare.size()) + Loc(bare);
  if (valid) {
    control->setToolTip("");
    label->removeStyleClass("btn-danger");
    label->setToolTip(Loc("Campo OK"));
  } else {
    const std::string shown = Loc(bare);
    control->setToolTip(shown);
    label->setToolTip(shown);
    label->addStyleClass("btn-danger");
  }
  BindValue(field, control, value);
  if (KindOf(*field) != Kind::checkbox)
    SetBorder(*control, valid ? webui::WColor(152, 251, 152) : webui::WColor("red"));
  BindFastLoad(field);
  const bool visible = IsFieldVisible(field, 0) && field->get_property("active") != "0";
  SetRowVisible(field, visible, false);
  label->setHeight(webui::WLength(visible ? 20 : 0));
  BindBadge(field, valid, message, visible);
  BindSourceIcon(field, control);
  BindLock(field, control, doc_status);
  BindMaskConfirmation(field);
}

void varn_inputform::BindValue(varn_user_field_info* field, webui::WFormWidget* control, const std::string& value) {
  switch (KindOf(*field)) {
    case Kind::enumeration: {
      auto* combo = static_cast<webui::WComboBox*>(control);
      for (int i = 0; i < combo->count(); ++i)
        if (varn_inputform_rules::ComboEntryValue(combo->itemText(i)) == value) combo->setCurrentIndex(i);
      return;
    }
    case Kind::checkbox: {
      auto* check = static_cast<webui::WCheckBox*>(control);
      check->setChecked(value == field->GetCheckedText());
      check->setText(value);
      return;
    }
    case Kind::numeric:
      control->setValueText(value);
      control->setDisabled(field->get_property("editable") == "0");
      if (field->get_property("editable") == "0") SetBackground(*control, kLockedBackground);
      return;
    case Kind::masterkey:
      control->setValueText(value);
      if (Job()->MasterKeyActive()) CheckCurrentDocTypeOptions(field);
      if (!(App().has_user() && App().user().IsEditor())) {
        control->disable();
        SetBackground(*control, kLockedBackground);
      }
      return;
    default:
      control->setValueText(value);
  }
}

void varn_inputform::BindFastLoad(varn_user_field_info* field) {
  const auto found = fastload_links.find(field);
  if (found == fastload_links.end()) return;
  webui::WAnchor* link = found->second;
  const std::string offer = document->get_FieldValue("sys_fastload_" + field->GetName(), "");
  if (offer.empty()) {
    link->setToolTip(Loc("No hay sugerencia"));
    link->setText(std::string(kFastLoadIcon) + "....");
    link->disable();
    return;
  }
  const std::string decoded = DecodedOffer(offer);
  link->setAttributeValue("tabindex", "-1");
  link->setToolTip(Format(Loc("Cargar valor '%s'"), decoded));
  link->setText(std::string(kFastLoadIcon) + _htmlenc(varn_inputform_rules::FastLoadShownOffer(decoded)));
  link->enable();
}

void varn_inputform::BindBadge(varn_user_field_info* field, bool valid, const std::string& message, bool visible) {
  webui::WLabel* badge = status_badges[field];
  if (!badge) return;
  SetCursor(*badge, webui::Cursor::PointingHand);
  badge->addStyleClass("label");
  badge->addStyleClass("label-pill");
  const bool date = field->GetFieldType() == varn_user_field_info::type_date;
  if (valid && !date) {
    badge->setText("");
    badge->hide();
    badge->removeStyleClass("label-danger");
    return;
  }
  std::string text = date ? App().client().getDateFormat() : std::string();
  if (!valid) text += (text.empty() || message.empty() ? "" : " - ") + message;
  badge->setToolTip(text);
  badge->setText(_htmlenc(varn_inputform_rules::BadgeShownText(text)));
  badge->setHidden(!visible);
  badge->toggleStyleClass("label-danger", !valid);
  badge->toggleStyleClass("label-info", valid);
}

void varn_inputform::BindSourceIcon(varn_user_field_info* field, webui::WFormWidget* control) {
  webui::WLabel* icon = source_icons[field];
  const std::string& name = field->GetName();
  SetBackground(*control, kWhite);
  SetCursor(*icon, webui::Cursor::WhatsThis);
  varn_inputform_rules::ForcedTypeLook look;
  if (field->GetFieldType() == varn_user_field_info::type_masterkey &&
      varn_inputform_rules::ForcedType(document->get_FieldValue("sys_forcedtype", ""), look)) {
    SetBackground(*control, webui::WColor(look.red, look.green, look.blue));
    icon->setText(look.icon);
    icon->setToolTip(Loc(look.tooltip_key));
    return;
  }
  const std::string code = document->get_FieldValue("FIELD_STATUS_" + name, "");
  const int confidence = varn_inputform_rules::OcrConfidence(document->get_FieldValue("FIELD_OCR_CONF_" + name, "50"));
  const int level = varn_inputform_rules::OcrLevel(confidence);
  icon->setText(varn_inputform_rules::SourceIcon(code, level));
  if (code == "OCR")
    icon->setToolTip(FormatInt(Loc(varn_inputform_rules::OcrTooltipKey(level)), confidence));
  else if (!varn_inputform_rules::SourceTooltipKey(code).empty())
    icon->setToolTip(Loc(varn_inputform_rules::SourceTooltipKey(code)));
}

void varn_inputform::BindLock(varn_user_field_info* field, webui::WFormWidget* control, const std::string& status) {
  const bool indexed = status == "system_indexed" || status == "user_indexed";
  const bool locked = indexed || status == "exported";
  if (locked) SetBackground(*control, kLockedBackground);
  if (indexed)
    control->setToolTip(
        Loc("El documento está marcado como indexado, haga click en el teclado para reactivar la edición"));
  const bool disabled = locked || field->get_property("editable") == "0";
  if (disabled) SetBackground(*control, kLockedBackground);
  control->setDisabled(disabled);
}

void varn_inputform::BindMaskConfirmation(varn_user_field_info* field) {
  const std::string source = field->GetValidationSource();
  static const std::string suffix = "MKV_PREVIOUS_VALUES";
  if (source.size() < suffix.size() || source.compare(source.size() - suffix.size(), suffix.size(), suffix) != 0)
    return;
  if (document->get_FieldValue("varnsys_mkvvalv_st_" + field->GetName(), "") != "0") return;
  webui::WLabel* icon = source_icons[field];
  icon->setText(kConfirmIcon);
  icon->setToolTip(Loc("Confirmar como valor válido para este campo"));
  SetCursor(*icon, webui::Cursor::PointingHand);
}

void varn_inputform::BindDocTypeTriggers() {
  for (const auto& data_field : doctype->fields)
    C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_CheckUpdatedLinkedPosition(data_field.get(), page, nullptr,
                                                                                    nullptr, batch);
  int owned = 0;
  std::vector<C_Varnex_Shared_OCR_Trigger*> triggers = Job()->GetTriggersVector(doctype, nullptr, owned);
  for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) {
    const std::string& name = trigger->trigger_name;
    int state = 0;
    try {
      state = std::stoi(page->get_FieldValue("trigger_stat_" + name, "0"));
    } catch (const std::exception&) {
      state = 0;
    }
    trigger->set_state(state);
    trigger->set_condition(page->get_FieldValue("trigger_condition_" + name, ""));
    trigger->set_rect(page->get_FieldValue("trigger_rect_" + name, ""));
  }
  if (owned)
    for (C_Varnex_Shared_OCR_Trigger* trigger : triggers) delete trigger;
}

std::string varn_inputform::WebGroupKey() {
  C_Varnex_Job* job = Job();
  if (batch && document && job && job->MasterKeyActive()) return batch->GetDocMasterKey(document, 0);
  return kNoMasterKey;
}

void varn_inputform::RestoreWebGroupStates() {
  if (!batch || !document) return;
  C_Varnex_Job* job = Job();
  varn_masterkey_params store(App().client(), *job);
  const bool active = job->MasterKeyActive() != 0;
  const std::string key = WebGroupKey();
  for (const auto& [heading, link] : webgroup_links) {
    if (!group_boxes.count(heading)) continue;
    const std::string state = store.get_key_value(key, "WEBGRPST_" + heading->GetName(), 1, 1);
    if (state == "0" || (active && state.empty())) ShowWebGroup(heading);
  }
}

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
  if (source.empty()) return 1;
  CNFLogAv log(kTraceModule, "varn_inputform::ExecuteVBScript");
  CScripter host;
  updating = 1;
  varn_script_batch script_batch(*batch);
  std::unique_ptr<varn_script_document> script_document;
  if (document) script_document = std::make_unique<varn_script_document>(*batch, *document);
  App().client().RunScriptingContext(&script_batch, &host, source, script_document.get(), 0, event);
  if (refresh) SetPage(page, 0, 0);
  updating = 0;
  CheckAfterVBScriptActionsBeforeSetPage();
  CheckAfterVBScriptActionsAfterSetPage();
  App().client().VBScriptPostActions();
  return 1;
}

int varn_inputform::CheckAfterVBScriptActionsBeforeSetPage() {
  if (!batch) return 1;
  std::vector<varn_item*> pages;
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* item = tree.get_item(d);
    if (item->get_FieldValue("$$_$reprocess", "0") == "1")
      for (int p = 0; p < item->get_item_count(); ++p) pages.push_back(item->get_item(p));
    item->delete_Field("$$_$reprocess");
  }
  if (pages.empty()) return 1;
  CBatch_processing processing(App().client());
  processing.process_batch(batch, &pages, 0, "");
  return 1;
}

int varn_inputform::CheckAfterVBScriptActionsAfterSetPage() {
  varn_client& client = App().client();
  if (!client.pending_focus_field.empty()) focus_field(client.pending_focus_field);
  for (const auto& [name, flag] : client.pending_enable_fields) enable_field(name, flag);
  for (const auto& [name, flag] : client.pending_show_fields) show_field(name, flag);
  client.clean_vbscript_virtual_objects();
  return 1;
}

// ---- Editing ----

void varn_inputform::handle_KeyWentUp(webui::WKeyEvent event) {
  fld_update_function();
  keyAccel.emit(event);
}

void varn_inputform::handle_KeyWentDown(webui::WKeyEvent) {}

void varn_inputform::input_field_with_list_blurred(const std::string&) {}

void varn_inputform::input_Edit_Changed_InEdit() {}

void varn_inputform::fld_update_function() {
  if (!current_field) return;
  std::lock_guard<std::mutex> lock(edit_lock);
  webui::WFormWidget* control = controls[current_field];
  if (!control) return;
  switch (KindOf(*current_field)) {
    case Kind::enumeration:
      break;
    case Kind::checkbox:
      editTextChanged.emit(static_cast<webui::WCheckBox*>(control)->text(), 0);
      break;
    default: {
      const std::string text = control->valueText();
      editTextChanged.emit(text, static_cast<int>(text.size()));
    }
  }
  input_Edit_Changed_InEdit();
}

void varn_inputform::SelectAll(webui::WFormWidget* control) {
  if (auto* edit = dynamic_cast<webui::WLineEdit*>(control)) edit->selectAll();
}

void varn_inputform::input_field_focussed(const std::string& name) {
  C_Varnex_Job* job = Job();
  if (!batch || !job || !document) return;
  varn_user_field_info* field = job->GetUserField(name);
  if (!field) return;
  current_field = field;
  current_field_name = name;
  if (field->GetFieldType() == varn_user_field_info::type_amount) {
    const std::string expression = document->get_FieldValue("sysval_mexp_" + name, "");
    webui::WFormWidget* control = controls[field];
    if (!expression.empty() && control) {
      control->setValueText(expression);
      SelectAll(control);
    }
  }
  fld_update_function();
  focusField.emit(field);
  const std::string script = field->get_property(kScriptFocus);
  if (!script.empty()) ExecuteVBScript(script, 1, "OnFocusField fld: " + name);
}

void varn_inputform::ReadControlValue(varn_user_field_info* field, std::string& to_store, std::string& compared) {
  webui::WFormWidget* control = controls[field];
  const std::string text = control->valueText();
  varn_client& client = App().client();
  switch (KindOf(*field)) {
    case Kind::enumeration:
      to_store = compared = varn_inputform_rules::ComboEntryValue(text);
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
        to_store = varn_inputform_rules::AmountValue(
            text, varn_inputform_rules::AmountDecimals(field->get_property(kDecimals)), UserSeparator());
        ApplyExpressionRule(field);
      } else {
        to_store = varn_inputform_rules::NumericValue(text, UserSeparator());
      }
      return;
    default:
      to_store = compared = text;
  }
}

void varn_inputform::ApplyExpressionRule(varn_user_field_info* field) {
  auto* edit = dynamic_cast<webui::WLineEdit*>(controls[field]);
  if (!edit || !document) return;
  const std::string text = edit->valueText();
  const std::string key = "sysval_mexp_" + field->GetName();
  std::string result;
  const auto outcome = varn_inputform_rules::EvaluateAmount(
      text, varn_inputform_rules::AmountDecimals(field->get_property(kDecimals)), UserSeparator(), result);
  // A failed expression is stored as typed, so it no longer has an expression behind it.
  if (outcome != varn_inputform_rules::Expression::evaluated) {
    document->delete_Field(key);
    return;
  }
  document->set_FieldValue(key, text, 0);
  edit->setValueText(result);
}

void varn_inputform::MarkUserEdited(const std::string& name) {
  document->set_FieldValue("FIELD_OCR_CONF_" + name, "50", 0);
  document->set_FieldValue("FIELD_STATUS_" + name, "USREDIT", 0);
  document->delete_Field("sysval_ocrdif_" + name);
}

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

bool varn_inputform::ConfirmNewMasterKey(varn_user_field_info* field, const std::string& compared,
                                         const std::string& old_value) {
  C_Varnex_Job* job = Job();
  if (!job->IsMasterField(field->GetName())) return true;
  varn_masterkey_params store(App().client(), *job);
  if (store.key_exist(compared)) return true;
  std::string text = Loc("Está creando una nueva clave maestra (%s) con el valor ‘%s’, ¿Desea continuar?");
  text = Format(Format(text, job->GetMasterKeysTitle()), compared);
  const auto answer = webui::WMessageBox::show(Loc("Atención"), _htmlenc(text),
                                               webui::StandardButton::Yes | webui::StandardButton::Cancel);
  if (answer == webui::StandardButton::Yes) return true;
  controls[field]->setValueText(old_value);
  return false;
}

void varn_inputform::ShowStoredValue(varn_user_field_info* field) {
  webui::WFormWidget* control = controls[field];
  const std::string stored = document->get_FieldValue(field->GetName(), "");
  if (auto* check = dynamic_cast<webui::WCheckBox*>(control)) {
    check->setChecked(stored == field->GetCheckedText());
    check->setText(stored);
    return;
  }
  if (auto* combo = dynamic_cast<webui::WComboBox*>(control)) {
    BindValue(field, combo, stored);
    return;
  }
  control->setValueText(stored);
}

void varn_inputform::input_Edit_Changed(varn_user_field_info* field, int) {
  if (updating) return;
  CNFLogAv log(kTraceModule, "varn_inputform::input_Edit_Changed");
  current_field = nullptr;
  updating = 1;
  C_Varnex_Job* job = Job();
  if (!field || !document || !controls.count(field)) {
    updating = 0;
    return;
  }
  const std::string& name = field->GetName();
  const auto found = document->fields.find(name);
  const std::string old_value = found == document->fields.end() ? std::string() : found->second;
  std::string to_store, compared;
  ReadControlValue(field, to_store, compared);
  const bool masterkey = field->GetFieldType() == varn_user_field_info::type_masterkey;
  if (masterkey && compared != old_value && doctype) RenameLoadedType(compared);
  if (compared != old_value) {
    if (!ConfirmNewMasterKey(field, compared, old_value)) {
      updating = 0;
      return;
    }
    MarkUserEdited(name);
    batch->SetUserFieldValue(document, name, to_store, 0, 0);
    std::cout << "---------------->SetUserFieldValue(" << name << "," << to_store << ")" << std::endl;
    const std::string script = field->get_property(kScriptValueChanged);
    if (!script.empty()) {
      CScripter host;
      varn_script_batch script_batch(*batch);
      varn_script_document script_document(*batch, *document);
      App().client().RunScriptingContext(&script_batch, &host, script, &script_document, 0,
                                         "OnValueChanged fld: " + name);
    }
    ShowStoredValue(field);
    const std::string stored = document->get_FieldValue(name, "");
    if (stored != old_value) {
      if (job->is_db_job())
        batch->EnterpriseLogEvent(document, "UserFieldValueChanged",
                                  "/field:" + name + "/new_value:" + to_store + "/old_value:" + old_value, 0, "", "");
      updating = 0;
      input_field_blurred(name);
      updating = 1;
      if (job->IsMasterField(name) || job->IsExecutedBeforeType(name)) masterKeyChanged.emit();
    }
    batch->Validate_Item(document, name, 0, 0, 0);
    batch->Validate_Item(document, "", 0, 0, 0);
    CheckAfterVBScriptActionsBeforeSetPage();
    SetPage(page, 0, 0);
    CheckAfterVBScriptActionsAfterSetPage();
    dataChanged.emit();
  }
  updatedDocument.emit(document);
  updating = 0;
}

void varn_inputform::input_field_blurred(const std::string& name) {
  if (updating) return;
  C_Varnex_Job* job = Job();
  varn_user_field_info* field = job ? job->GetUserField(name) : nullptr;
  if (field && document) {
    // A control that already shows the result keeps the stored expression.
    auto* edit = dynamic_cast<webui::WLineEdit*>(controls[field]);
    if (field->GetFieldType() == varn_user_field_info::type_amount && edit &&
        varn_inputform_rules::HasExpressionOperator(edit->valueText()))
      ApplyExpressionRule(field);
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
  webui::WFormWidget* control = controls[field];
  control->setFocus();
  const Kind kind = KindOf(*field);
  if (kind != Kind::checkbox && kind != Kind::enumeration) SelectAll(control);
  return true;
}

bool varn_inputform::enable_field(const std::string& name, int flag) {
  varn_user_field_info* field = FieldByName(name);
  if (!field) return false;
  webui::WFormWidget* control = controls[field];
  switch (KindOf(*field)) {
    case Kind::enumeration:
      return true;
    case Kind::checkbox:
    case Kind::date:
    case Kind::numeric:
      control->setDisabled(!flag);
      return true;
    default:
      control->setDisabled(!flag);
      if (flag) {
        control->setFocus();
        SelectAll(control);
      }
      return true;
  }
}

bool varn_inputform::show_field(const std::string& name, int flag) {
  varn_user_field_info* field = FieldByName(name);
  if (!field) return false;
  controls[field]->setHidden(!flag);
  if (labels.count(field)) labels[field]->setHidden(!flag);
  if (source_icons.count(field)) source_icons[field]->setHidden(!flag);
  return true;
}

void varn_inputform::handle_OnOCRZoneSelect(const std::string& data_field) {
  if (!data_field.empty()) focus_field(data_field);
}

void varn_inputform::FocusNextField(int follow_errors) {
  C_Varnex_Job* job = Job();
  if (!job) return;
  std::vector<varn_user_field_info*> visible;
  for (const auto& [field, control] : controls)
    if (!control->isHidden()) visible.push_back(field);
  if (visible.size() == 1) {
    input_Edit_Changed(visible.front(), IsListField(*visible.front()) ? 1 : 0);
    return;
  }
  auto candidate = [&](varn_user_field_info* field, bool skip_current) {
    const auto found = controls.find(field);
    if (found == controls.end() || found->second->isHidden() || found->second->isDisabled()) return false;
    if (!follow_errors) return true;
    if (skip_current && field->GetName() == current_field_name) return false;
    return document && document->get_FieldValue("sysval_" + field->GetName(), "1") != "1";
  };
  auto take = [&](varn_user_field_info* field) {
    webui::WFormWidget* control = controls[field];
    control->setFocus();
    SelectAll(control);
  };
  const int count = job->GetUserFieldCount();
  int start = 0;
  if (!current_field_name.empty())
    for (int i = 0; i < count; ++i)
      if (job->GetUserField(i)->GetName() == current_field_name) start = i + 1;
  for (int i = start; i < count; ++i)
    if (candidate(job->GetUserField(i), false)) return take(job->GetUserField(i));
  for (int i = 0; i < count; ++i)
    if (candidate(job->GetUserField(i), true)) return take(job->GetUserField(i));
  if (follow_errors) FocusNextField(0);
}

int varn_inputform::IsFieldVisible(varn_user_field_info* field, int skip_group) {
  if (!document) return 0;
  C_Varnex_Job* job = Job();
  int result = 1;
  qmk_app& app = App();
  if (field->GetVisibleTo() == "administrators" && !(app.has_user() && app.user().IsAdministrator())) result = 0;
  const std::string group = field->get_property(kWebGroup);
  if (!skip_group && !group.empty()) {
    varn_user_field_info* heading = job->GetUserField(group);
    if (heading && webgroup_collapsed[heading]) result = 0;
  }
  if (job->MasterKeyActive() && MasterKeyUndecided()) {
    if (!job->IsMasterField(field->GetName()) && !job->IsExecutedBeforeType(field->GetName())) return 0;
    current_field_name = field->GetName();
    return 1;
  }
  return result;
}

void varn_inputform::CheckCurrentDocTypeOptions(varn_user_field_info* field) {
  webui::WLabel* label = labels[field];
  if (!label) return;
  const std::string name = _htmlenc(field->GetDisplayName());
  if (!document || simple_view) {
    label->setText(name);
    return;
  }
  const int count = Job()->type_detection_masterkey_types_count(batch->GetDocMasterKey(document, 0));
  label->setText("<img src='qmv/icons_o/16x16/information.png'/><a href='#'>(" + std::to_string(count) + ")" + name +
                 "</a>");
  label->setToolTip(FormatInt(Loc("%d tipo(s) de documento disponibles. Click para ver más opciones"), count));
}

void varn_inputform::handle_FieldLabelClicked(varn_user_field_info* field) {
  if (field->GetFieldType() == varn_user_field_info::type_masterkey && Job()->MasterKeyActive() && !simple_view)
    masterKeyLabelClicked.emit();
}

void varn_inputform::handle_FastLoadClicked(varn_user_field_info* field) {
  if (!document) return;
  const std::string& name = field->GetName();
  // The offer is kept with entities; the value loaded is the text the link shows.
  const std::string offer = DecodedOffer(document->get_FieldValue("sys_fastload_" + name, ""));
  MarkUserEdited(name);
  if (offer.empty()) return;
  batch->SetUserFieldValue(document, name, offer, 0, 0);
  batch->Validate_Item(document, "", 0, 0, 0);
  SetPage(page, 0, 0);
}

void varn_inputform::handle_SourceIconClicked(varn_user_field_info* field) {
  if (!document || !source_icons.count(field) || source_icons[field]->text() != kConfirmIcon) return;
  const std::string& name = field->GetName();
  const std::string masterkey = batch->GetDocMasterKey(document, 0);
  const auto found = document->fields.find(name);
  const std::string value = found == document->fields.end() ? std::string() : found->second;
  mkv_validate::save_fld_mask(App().client(), masterkey, name, value);
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d)
    if (batch->GetDocMasterKey(tree.get_item(d), 0) == masterkey) batch->Validate_Item(tree.get_item(d), name, 0, 0, 0);
  SetPage(page, 0, 0);
  focus_field(name);
  updating = 1;
  dataChanged.emit();
  updatedDocument.emit(document);
  updating = 0;
}

// ---- Groups ----

void varn_inputform::handle_WebGroupClicked(varn_user_field_info* heading, webui::WAnchor* link) {
  C_Varnex_Job* job = Job();
  const std::string group = heading->GetName();
  bool unfolded = false;
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item() || IsXsdItem(*field) || field->get_property(kWebGroup) != group) continue;
    if (!controls.count(field)) continue;
    if (!controls[field]->isHidden()) {
      SetRowVisible(field, false, false);
      unfolded = false;
    } else if (IsFieldVisible(field, 1)) {
      SetRowVisible(field, true, false);
      unfolded = true;
    } else {
      unfolded = false;
    }
  }
  link->setText(std::string(unfolded ? kArrowDown : kArrowRight) + _htmlenc(group));
  webgroup_collapsed[heading] = unfolded ? 0 : 1;
  if (!batch) return;
  varn_masterkey_params store(App().client(), *job);
  store.set_key_value(WebGroupKey(), "WEBGRPST_" + group, unfolded ? "1" : "0");
}

void varn_inputform::ShowWebGroup(varn_user_field_info* heading) {
  C_Varnex_Job* job = Job();
  const std::string group = heading->GetName();
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* field = job->GetUserField(i);
    if (!field->is_form_item() || IsXsdItem(*field) || field->get_property(kWebGroup) != group) continue;
    SetRowVisible(field, false, true);
  }
  if (webgroup_links.count(heading)) webgroup_links[heading]->setText(std::string(kArrowRight) + _htmlenc(group));
  webgroup_collapsed[heading] = 0;
}

void varn_inputform::toggle_xsd_field_childs_visible(varn_user_field_info* group) {
  C_Varnex_Job* job = Job();
  const int expanded = xsd_group_expanded[group] ? 0 : 1;
  xsd_group_expanded[group] = expanded;
  if (auto* label = dynamic_cast<webui::WLabel*>(group_labels[group]))
    label->setText(std::string(expanded ? kArrowDown : kArrowRight) + "&nbsp;" + _htmlenc(group->GetDisplayName()));
  const std::string path = group->get_property(kXsdPath);
  for (int i = 0; i < job->GetUserFieldCount(); ++i) {
    varn_user_field_info* item = job->GetUserField(i);
    if (item == group || !item->is_form_item() || !IsXsdItem(*item)) continue;
    // Children are the items below the group's path.
    const std::string item_path = item->get_property(kXsdPath);
    if (path.empty() || item_path.rfind(path + "/", 0) != 0) continue;
    if (IsXsdGroup(*item)) {
      const bool show =
          expanded && (item->is_active() || (item->get_property(kXsdVisibility) == "visible_bydoctype" && mode == 1));
      if (group_boxes.count(item)) group_boxes[item]->setHidden(!show);
      xsd_group_expanded[item] = show ? 1 : 0;
      continue;
    }
    if (!expanded) {
      SetRowVisible(item, false, true);
    } else if (item->is_active()) {
      if (controls.count(item)) controls[item]->show();
      if (labels.count(item)) labels[item]->show();
      if (status_badges.count(item) && !status_badges[item]->text().empty()) status_badges[item]->show();
      if (mode == 1) {
        if (source_icons.count(item)) source_icons[item]->show();
        if (fastload_links.count(item)) fastload_links[item]->show();
      }
    }
  }
}

void varn_inputform::toggle_xsd_group_enabled(varn_user_field_info* group, webui::WCheckBox* check) {
  if (!doctype) return;
  varn_client& client = App().client();
  const std::string path = group->get_property(kXsdPath);
  const bool shown = !C_Varnex_Shared_Type::is_group_visible_in_doc_type(client, doctype->GetGuid(), path);
  C_Varnex_Shared_Type::set_group_visible_in_doc_type(client, doctype->GetGuid(), path, shown);
  group->set_property("active", shown ? "1" : "0");
  check->setChecked(shown);
  xsd_group_expanded[group] = shown ? 0 : 1;
  SetActiveOfGroupMembers(group);
  toggle_xsd_field_childs_visible(group);
}
