/*
 * Creates or changes one label pattern, called a Zaredor-Udu, that gives a field its value when
 * the label's text is found. ShowDialog checks the context, loads the pattern if an id was passed,
 * builds the widgets from top to bottom and, for a new tag, lets PrepareNewTag pick the list and
 * the starting values. The pointer named pattern steers everything after that: null means a new
 * tag, set means a change. The chosen scope and value mode have no variables of their own; they
 * live in the btn-info style of their buttons and are read back from there on saving. handleOk
 * turns the input into a stored value and passes it to SaveNew or SaveChange.
 */
#include "qmk_itag_dialog.h"

#include "qmk_itag_rules.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/verify/qmk_indexview_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_label_pattern.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WKeyEvent.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WTable.h>
#include <webui/WTemplate.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>

#include <cstdlib>

namespace {

constexpr const char* kModule = "varn_qmv.exe";
// The id function in the label resolves only if the template registered it, so each user of this
// row must call addFunction("id", ...) as well.
constexpr const char* kFormRow =
    "<div class=\"form-inline\"><div class=\"form-group\"><label for=\"${id:edit}\">${label}</label>${edit}</div>"
    "</div>";

std::unique_ptr<webui::WPushButton> IconButton(const std::string& text, const std::string& icon,
                                               const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>(text);
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  return button;
}

// Both conditions count: a job with page-level detection switched on but without the TYPEDETECT
// step is still handled by document.
bool TypeDetectsByPage(const C_Varnex_Job& job) {
  return job.processing_steps.find("TYPEDETECT") != std::string::npos && job.page_level_type_detection;
}

// Matches by substring, so a list with a language prefix, such as "es_SUPPLIERS_LIST", counts as
// well.
bool IsEntityTable(const std::string& table) {
  for (const char* list : {"SUPPLIERS_LIST", "COMPANIES_LIST", "BUYERS_LIST"})
    if (table.find(list) != std::string::npos) return true;
  return false;
}

}  // namespace

qmk_itag_dialog::qmk_itag_dialog(const std::string& title) : webui::WDialog(title) {
  CNFLogAv log(kModule, "qmk_itag_dialog::qmk_itag_dialog", 0);
  setObjectName("qmk_itag_dialog");
  search_timer = std::make_unique<webui::WTimer>();
  // Together with the restart in handle_KeyWentUp this delays the search until typing has paused
  // for half a second.
  search_timer->setInterval(std::chrono::milliseconds(500));
  search_timer->timeout().connect([this](const webui::WMouseEvent&) { search_nowconstvalue(); });
}

qmk_itag_dialog::~qmk_itag_dialog() {
  CNFLogAv log(kModule, "qmk_itag_dialog::~qmk_itag_dialog", 0);
  // The timer's callback uses this dialog, so the timer is stopped and destroyed before the
  // members it would reach.
  search_timer->stop();
  search_timer.reset();
}

std::string qmk_itag_dialog::Loc(const std::string& text) const { return qmk_loc(*qmk_app::instance(), text); }

void qmk_itag_dialog::Tell(const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(caption, webui::escapeHtml(text), webui::StandardButton::Ok);
}

// Tells a pattern that was really read from one whose lookup brought nothing back. ShowDialog
// creates the object before reading, so a pointer that is set does not prove a stored tag; an
// empty id means there is none, and SaveChange then refuses to write.
bool qmk_itag_dialog::Loaded() const { return pattern && !pattern->id.empty(); }

// The button's style is the only record of the mode. Changing btn-info elsewhere would change what
// handleOk saves.
bool qmk_itag_dialog::IsSearchMode() const { return mode_search_->hasStyleClass("btn-info"); }

// Takes the key from the page when types are detected by page and a page is known, otherwise from
// the document. The batch and its job must be set, which ShowDialog checks before any call.
std::string qmk_itag_dialog::PageKey() const {
  C_Varnex_Job* job = context_.batch->GetJob();
  varn_item* item = TypeDetectsByPage(*job) && context_.page ? context_.page : context_.document;
  return context_.batch->GetDocMasterKey(item, 0);
}

// Collects the batch, document and page from the workspace. Whatever is absent stays null, and the
// other form then returns 0 if the batch or document is missing.
int qmk_itag_dialog::ShowDialog(qmk_indexview_app* owner, varn_user_field_info* index_field, const std::string& text,
                                const std::string& table, const std::string& id) {
  qmk_itag_context where;
  where.workspace = owner;
  if (owner) {
    where.batch = owner->batch.get();
    if (owner->canvas) {
      where.document = owner->canvas->document;
      where.page = owner->canvas->page;
    }
  }
  return ShowDialog(where, index_field, text, table, id);
}

// Returns 1 only when the dialog was accepted; a cancel, a missing context and a declined new list
// all give 0. The build order matters: each step reads widgets or members that an earlier one has
// set.
int qmk_itag_dialog::ShowDialog(const qmk_itag_context& where, varn_user_field_info* index_field,
                                const std::string& text, const std::string& table, const std::string& id) {
  CNFLogAv log(kModule, "qmk_itag_dialog::ShowDialog", 0);
  context_ = where;
  workspace = where.workspace;
  field = index_field;
  if (!context_.batch || !context_.document || !field || !context_.batch->GetJob()) return 0;
  C_Varnex_Job& job = *context_.batch->GetJob();
  // The field check: the job must have a trigger of its own for the field.
  bool has_trigger = false;
  for (const auto& trigger : job.triggers)
    if (trigger->linked_field == field->GetName()) {
      has_trigger = true;
      break;
    }
  if (!has_trigger) {
    Tell("Error", "No zaredor-udu for this field.");
    return 0;
  }
  qmk_app& app = *qmk_app::instance();
  // A passed id means an existing tag is being changed. Without one the pattern stays null, which
  // later selects PrepareNewTag, the "Crear" button and SaveNew.
  if (!id.empty()) {
    edit_table = table;
    edit_id = id;
    pattern = std::make_unique<varn_label_pattern>();
    app.client().patterns_man().get_varn_label_pattern(std::atoi(id.c_str()), "", *pattern);
  }
  setWidth(webui::WLength(480));
  auto box = std::make_unique<webui::WContainerWidget>();
  box->addStyleClass("p-1");
  auto anchor_row = std::make_unique<webui::WTemplate>(
      "<div class=\"form-inline\"><div class=\"form-group\"><label for=\"${id:edit}\">${label}</label>${edit}</div>"
      "<div class=\"form-group\"><label for=\"${id:fuzzy}\">${labelfuzzy}</label>${fuzzy}</div></div>");
  anchor_row->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  anchor_row->addFunction("id", &webui::WTemplate::Functions::id);
  anchor_row->bindString("label", webui::escapeHtml(Loc("Texto en la Zaredor-Udu:")));
  anchor_ = anchor_row->bindNew<webui::WLineEdit>("edit");
  anchor_->setWidth(webui::WLength(250));
  anchor_->setObjectName("itag_anchor");
  anchor_row->bindString("labelfuzzy", webui::escapeHtml(Loc("Nivel de búsqueda difusa:")));
  fuzzy_ = anchor_row->bindNew<webui::WComboBox>("fuzzy");
  fuzzy_->setObjectName("itag_fuzzy");
  fuzzy_->setWidth(webui::WLength(70));
  for (const char* level : {"0", "1", "2", "3", "4", "5"}) fuzzy_->addItem(level);
  box->addWidget(std::move(anchor_row));
  alone_ = box->addNew<webui::WCheckBox>(Loc("La zaredor-Udu no debe tener texto a los lados"));
  alone_->setObjectName("itag_alone");

  BuildScope(*box);
  anchor_->setText(Loaded() ? pattern->pattern : text);
  alone_->setChecked(Loaded() && pattern->alone != 0);
  // The level for a new tag is derived from the anchor's text, so the text has to be set first.
  fuzzy_->setCurrentIndex(Loaded() ? pattern->fuzzy : qmk_itag_rules::ProposedFuzzyLevel(anchor_->text()));
  BuildValueWidgets(*box);
  ChooseInitialValue();
  BuildEntity(*box);
  BuildUserValues(*box);
  auto area = std::make_unique<webui::WScrollArea>();
  area->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  area->setHeight(webui::WLength(200));
  auto table_widget = std::make_unique<webui::WTable>();
  table_widget->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  table_widget->setStyleClass("table form-inline table-bordered table-hover table-condensed");
  table_widget->setObjectName("itag_values");
  // The plain pointer is taken before ownership moves to the scroll area; afterwards table_widget
  // is empty.
  values_ = table_widget.get();
  area->setWidget(std::move(table_widget));
  values_area_ = box->addWidget(std::move(area));
  mode_search_->clicked().connect([this] { SearchMode(); });
  mode_assign_->clicked().connect([this] { ConstantMode(); });
  // Has to wait until here because PrepareNewTag switches modes and fills the user values, which
  // needs the scope buttons, the value widgets and values_area_ to exist. When it returns false
  // the box has not been attached yet, so no dialog appears.
  if (!pattern && !PrepareNewTag(text)) return 0;
  contents()->addWidget(std::move(box));
  // The contents scroll so that the footer stays on a 720-pixel screen.
  contents()->setMaximumSize(webui::WLength::Auto(), webui::WLength(480));
  contents()->setOverflow(webui::Overflow::Auto);
  BuildFooter();
  contents()->enterPressed().connect([this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted ? 1 : 0;
}

// The key and type come from the loaded tag when there is one, otherwise from the current page or
// document. They must be known before ChooseInitialScope runs, since it decides by which of them
// are empty.
void qmk_itag_dialog::BuildScope(webui::WContainerWidget& box) {
  scope_text_ = box.addNew<webui::WText>("", webui::TextFormat::Plain);
  scope_text_->setStyleClass("label-info d-block text-center");
  scope_text_->setObjectName("itag_scope_text");
  auto bar = std::make_unique<webui::WToolBar>();
  bar->addStyleClass("centered");
  scope_master_ = bar->addButton(IconButton(Loc("Clave maestra"), "qmv/icons_o/24x24/user.png", "itag_scope_master"));
  scope_type_ = bar->addButton(IconButton(Loc("Tipo documento"), "qmv/icons_o/24x24/form.png", "itag_scope_type"));
  scope_global_ = bar->addButton(IconButton(Loc("Global"), "qmv/icons_o/24x24/earth.png", "itag_scope_global"));
  box.addWidget(std::move(bar));
  C_Varnex_Job& job = *context_.batch->GetJob();
  masterkey_ = Loaded() ? pattern->masterkey : PageKey();
  if (pattern) {
    type_id_ = Loaded() ? pattern->type_id : "";
  } else {
    type_id_ = context_.document->get_FieldValue("shared_type_id", "");
  }
  if (!type_id_.empty()) type_name_ = C_Varnex_Shared_Type::GetTypeName(job, type_id_);
  ChooseInitialScope();
  scope_master_->clicked().connect(
      [this] { SetScope(scope_master_, Loc("Zaredor-Udu para esta clave") + " (" + masterkey_ + ")"); });
  scope_type_->clicked().connect(
      [this] { SetScope(scope_type_, Loc("Zaredor-Udu para este tipo de documento") + " (" + type_name_ + ")"); });
  scope_global_->clicked().connect([this] { SetScope(scope_global_, Loc("Zaredor-Udu para todos los documentos")); });
}

// Picks the narrowest scope that has data: master key, then document type, then global. With no
// key but a type "T1", the key button is disabled and the type button is highlighted; with
// neither, both are disabled and global is chosen.
void qmk_itag_dialog::ChooseInitialScope() {
  if (masterkey_.empty()) {
    scope_master_->disable();
  } else {
    SetScope(scope_master_, Loc("Zaredor-Udu para clave") + " (" + masterkey_ + ")");
  }
  if (scope_master_->isDisabled()) {
    if (type_id_.empty())
      scope_type_->disable();
    else
      SetScope(scope_type_, Loc("Zaredor-Udu para este tipo de documento") + " (" + type_name_ + ")");
  }
  if (masterkey_.empty() && type_id_.empty()) SetScope(scope_global_, Loc("Zaredor-Udu para todos los documentos"));
  // Disabling concerns only the click. The global scope can still be the chosen one for a user who
  // is not an editor, when there is neither a key nor a type.
  scope_global_->setDisabled(!qmk_app::instance()->user().IsEditor());
}

// Highlights one button and clears the other two, so at most one scope is ever marked. SaveNew
// reads that mark to decide what the tag is bound to.
void qmk_itag_dialog::SetScope(webui::WPushButton* chosen, const std::string& text) {
  scope_text_->setText(text);
  for (webui::WPushButton* button : {scope_master_, scope_type_, scope_global_})
    if (button == chosen)
      button->addStyleClass("btn-info");
    else
      button->removeStyleClass("btn-info");
}

void qmk_itag_dialog::BuildValueWidgets(webui::WContainerWidget& box) {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->addStyleClass("centered");
  mode_search_ = bar->addButton(IconButton(Loc("Buscar valor"), "qmv/icons_o/24x24/eye_scan.png", "itag_mode_search"));
  mode_assign_ =
      bar->addButton(IconButton(Loc("Asignar valor"), "qmv/icons_o/24x24/paperclip.png", "itag_mode_assign"));
  box.addWidget(std::move(bar));
  // Returns the whole line along with the widget inside it, so that a line can be hidden together
  // with its label. The expression's line needs this; for the assigned value only the widget is
  // kept.
  auto row = [&](const std::string& label, auto widget) {
    auto line = std::make_unique<webui::WTemplate>(kFormRow);
    line->addFunction("id", &webui::WTemplate::Functions::id);
    line->bindString("label", webui::escapeHtml(Loc(label)));
    auto* raw = line->bindWidget("edit", std::move(widget));
    raw->setWidth(webui::WLength(280));
    return std::make_pair(box.addWidget(std::move(line)), raw);
  };
  auto kinds = std::make_unique<webui::WComboBox>();
  kinds->setObjectName("itag_kind");
  for (const qmk_itag_rules::ValueKind& kind : qmk_itag_rules::ValueKinds()) kinds->addItem(Loc(kind.label));
  std::tie(kind_row_, kind_) = row("Buscar valor:", std::move(kinds));
  auto expression = std::make_unique<webui::WLineEdit>();
  expression->setObjectName("itag_regexp");
  std::tie(regexp_row_, regexp_) = row("Expresión regular:", std::move(expression));
  // Filled even while its row is hidden, because SaveChange writes this text back for every kind
  // of value. Left empty, it would wipe the stored expression.
  if (Loaded() && !pattern->regexp.empty()) regexp_->setText(pattern->regexp);
  regexp_row_->hide();
  auto assign = std::make_unique<webui::WLineEdit>();
  assign->setObjectName("itag_assign");
  assign_ = row("Asignar valor:", std::move(assign)).second;
  kind_->activated().connect([this](int) { KindActivated(); });
  assign_->keyWentUp().connect([this](const webui::WKeyEvent& event) { handle_KeyWentUp(event); });
}

// A stored value is either a token for a way of searching or a constant. LabelOfToken returns an
// empty string for a constant, which then goes into the assign box; a token selects its label in
// the list instead. A new tag gets a search kind that suits the field: amount, date, or the
// nearest code for other types.
void qmk_itag_dialog::ChooseInitialValue() {
  if (Loaded()) {
    const std::string label = qmk_itag_rules::LabelOfToken(pattern->value);
    if (!label.empty()) {
      mode_search_->addStyleClass("btn-info");
      mode_assign_->removeStyleClass("btn-info");
      kind_->setCurrentIndex(kind_->findText(Loc(label)));
      if (qmk_itag_rules::IsExpressionToken(pattern->value)) regexp_row_->show();
    } else {
      mode_search_->removeStyleClass("btn-info");
      mode_assign_->addStyleClass("btn-info");
      assign_->setText(pattern->value);
    }
    return;
  }
  const int type = field->GetFieldType();
  const char* label = type == varn_user_field_info::type_amount ? "Importe válido más cercano"
                      : type == varn_user_field_info::type_date ? "Fecha válida más cercana"
                                                                : "Código más cercano";
  kind_->setCurrentIndex(kind_->findText(Loc(label)));
}

void qmk_itag_dialog::BuildEntity(webui::WContainerWidget& box) {
  auto line = std::make_unique<webui::WTemplate>(kFormRow);
  line->addFunction("id", &webui::WTemplate::Functions::id);
  line->bindString("label", webui::escapeHtml(Loc("Patrón solo para la entidad:")));
  entity_ = line->bindNew<webui::WComboBox>("edit");
  entity_->setWidth(webui::WLength(150));
  entity_->setObjectName("itag_entity");
  entity_->addItem("");
  qmk_app& app = *qmk_app::instance();
  std::vector<std::string> ids, names;
  qmv_user::get_user_entities_list(app.client(), app.user(), ids, names);
  for (const std::string& id : ids) entity_->addItem(id);
  const std::string shown = Loaded() ? pattern->entity : context_.batch->GetBatchEntityID();
  const int index = entity_->findText(shown);
  // Entry 0 is the blank one added first. An entity that is not in the user's list gives -1 and
  // falls back to that entry, so the box always has a selection.
  entity_->setCurrentIndex(index < 0 ? 0 : index);
  box.addWidget(std::move(line));
}

void qmk_itag_dialog::BuildUserValues(webui::WContainerWidget& box) {
  std::string text =
      "\t<p class=\"bg-info\"><label><strong>${userfields_title}</strong></label></p>\t<div class=\"form-horizontal\">";
  // Placeholders count from 1 and user_values_ from 0, so user_values_[0] is bound to "userfield1"
  // and named "itag_user1". Both loops must agree on these names or the edits would not appear.
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    text += "\t\t<div class=\"form-inline\"><div class=\"form-group\"><label for=\"${id:userfield" + n +
            "}\">${label_userfield" + n + "}</label>${userfield" + n + "}</div></div>";
  }
  text += "\t</div>";
  auto values = std::make_unique<webui::WTemplate>(text);
  values->addFunction("id", &webui::WTemplate::Functions::id);
  values->bindString("userfields_title", webui::escapeHtml(Loc("Valores de usuario adicionales")));
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    values->bindString("label_userfield" + n, webui::escapeHtml(Loc("Valor " + n) + ":"));
    user_values_[i] = values->bindNew<webui::WLineEdit>("userfield" + n);
    user_values_[i]->setWidth(webui::WLength(280));
    user_values_[i]->setObjectName("itag_user" + n);
  }
  if (Loaded()) {
    user_values_[0]->setText(pattern->user_value1);
    user_values_[1]->setText(pattern->user_value2);
    user_values_[2]->setText(pattern->user_value3);
  }
  box.addWidget(std::move(values));
}

void qmk_itag_dialog::BuildFooter() {
  footer()->addWidget(IconButton(Loc("Ayuda"), "qmv/icons_o/24x24/question.png", "itag_help"));
  // The caption depends on the same test of pattern that handleOk uses to choose between changing
  // and adding.
  auto* ok =
      footer()->addWidget(IconButton(Loc(pattern ? "Modificar" : "Crear"), "qmv/icons_o/24x24/tags.png", "itag_ok"));
  ok->clicked().connect([this] { handleOk(); });
  auto* cancel = footer()->addWidget(IconButton(Loc("Cancelar"), "qmv/icons_o/24x24/delete.png", "itag_cancel"));
  cancel->clicked().connect([this] { reject(); });
}

// Remembers the user values separately for each job, entity and pattern table. PrepareNewTag reads
// and SaveNew writes under this name, so pattern_table must be set before either call, and index
// runs from 1 to 3.
std::string qmk_itag_dialog::UserParamName(int index) const {
  return "ItagLastUserField" + std::to_string(index) + "_" + context_.batch->GetJob()->GetGuid() + "_" +
         context_.batch->GetBatchEntityID() + "_" + pattern_table;
}

// Finds the table the tag will go into, offering to create one if the field has none, then
// proposes a value, a scope and the user values last used. False means the user declined or no
// list was made, and nothing should be shown.
bool qmk_itag_dialog::PrepareNewTag(const std::string& text) {
  C_Varnex_Job& job = *context_.batch->GetJob();
  const std::string& name = field->GetName();
  const std::string taken_label = context_.document->get_FieldValue("sysval_dbKeyvalField_" + name, "");
  const std::string taken_type = context_.document->get_FieldValue("sysval_dbKeyvalType_" + name, "");
  pattern_table = context_.batch->GetCurrentPatternTable(field, context_.page);
  if (pattern_table.empty()) {
    if (!qmk_confirmed({"Acción", "Este campo no tiene asociado una lista de Zaredor-Udu, ¿Desea crear una nueva?"}))
      return false;
    if (!RunNewListDialog()) return false;
  }
  const std::string own_value = context_.document->get_FieldValue(name, "");
  // A checkbox field has no text to search for, so the tag can only assign its checked text and
  // the search choices are hidden.
  if (field->GetFieldType() == varn_user_field_info::type_checkbox) {
    ConstantMode();
    assign_->setText(field->GetCheckedText());
    assign_->enable();
    mode_search_->hide();
    kind_->disable();
    kind_row_->hide();
    search_timer->start();
  } else if (!taken_label.empty() && taken_type == "4") {
    ConstantMode();
    // The document's current value of the field goes first; the label recorded for it is used only
    // when that value is empty.
    assign_->setText(own_value.empty() ? taken_label : own_value);
    search_timer->start();
  } else if (IsEntityTable(pattern_table)) {
    if (!own_value.empty()) {
      ConstantMode();
      assign_->setText(own_value);
    } else {
      assign_->setText(text);
    }
    search_timer->start();
  }
  const bool detects = job.processing_steps.find("TYPEDETECT") != std::string::npos;
  // Leaves global as the only scope. It enables the button again because ChooseInitialScope
  // disables it for users who are not editors.
  auto go_global = [this] {
    scope_type_->disable();
    scope_master_->disable();
    scope_global_->enable();
    SetScope(scope_global_, Loc("Zaredor-Udu para todos los documentos"));
  };
  if (detects && IsEntityTable(pattern_table)) {
    go_global();
    ConstantMode();
    mode_search_->disable();
  }
  if (std::find(job.itag_fields.begin(), job.itag_fields.end(), name) != job.itag_fields.end()) {
    go_global();
  } else if (field->GetFieldType() != varn_user_field_info::type_checkbox) {
    SearchMode();
  }
  qmv_user& user = qmk_app::instance()->user();
  // Comes after the table is settled, since UserParamName includes it; a value never stored shows
  // as empty.
  for (int i = 0; i < 3; ++i) user_values_[i]->setText(user.get_param_value(UserParamName(i + 1), ""));
  return true;
}

// Runs a second modal dialog inside the first and returns true only once the list exists and the
// field points to it. The handlers hold references to local variables, which is fine because exec
// returns before these go out of scope.
bool qmk_itag_dialog::RunNewListDialog() {
  webui::WDialog names(Loc("Nombre para la nueva lista de etiquetas"));
  names.setObjectName("itag_new_list");
  const std::string language = context_.document->get_FieldValue("sys_lang_code1", "");
  // Proposes the document's language and the field's name: "es" and "Total" give "es_Total", while
  // no language gives just "Total".
  auto* edit = names.contents()->addNew<webui::WLineEdit>((language.empty() ? "" : language + "_") + field->GetName());
  edit->setObjectName("itag_new_list_name");
  auto* accept_button =
      names.footer()->addWidget(IconButton(Loc("Aceptar"), "qmv/icons_o/24x24/check.png", "itag_new_list_ok"));
  auto* cancel_button =
      names.footer()->addWidget(IconButton(Loc("Cancelar"), "qmv/icons_o/24x24/delete.png", "itag_new_list_cancel"));
  cancel_button->clicked().connect([&names] { names.reject(); });
  accept_button->clicked().connect([&] {
    const std::string name = edit->text();
    if (name.empty()) return names.reject();
    varn_patterns_man& patterns = qmk_app::instance()->client().patterns_man();
    const int exists = patterns.exist_pattern_List(name);
    // Zero means the name is free, a negative result an error and a positive one an existing list.
    // The last two close this dialog without creating anything.
    if (exists != 0) {
      Tell(Loc("Atención"),
           Loc(exists < 0 ? "Ha ocurrido un error" : "La lista ya existe") + ": " + patterns.GetLastError());
      return names.reject();
    }
    if (!patterns.add_pattern_list(name)) {
      Tell(Loc("Atención"), Loc("Ha ocurrido un error") + ": " + patterns.GetLastError());
      return names.reject();
    }
    C_Varnex_Job& job = *context_.batch->GetJob();
    // The order counts: the list is created before the field refers to it, and the triggers are
    // checked against the new property before the job is saved.
    field->set_property("pattern_list", name);
    job.CheckFieldPatternsTriggers();
    job.SetEdited(1);
    job.Save(0);  // the field's new table must outlive the session
    // UserParamName and SaveNew work with this member, so it must carry the new name before the
    // dialog ends.
    pattern_table = name;
    names.accept();
  });
  return names.exec() == webui::DialogCode::Accepted;
}

// Marks the search button and leaves only the inputs of that mode usable. Disabled inputs keep
// their content, so switching back and forth loses nothing.
void qmk_itag_dialog::SearchMode() {
  mode_search_->addStyleClass("btn-info");
  mode_assign_->removeStyleClass("btn-info");
  kind_->enable();
  regexp_->enable();
  assign_->disable();
  values_area_->disable();
}

void qmk_itag_dialog::ConstantMode() {
  mode_assign_->addStyleClass("btn-info");
  mode_search_->removeStyleClass("btn-info");
  kind_->disable();
  regexp_->disable();
  assign_->enable();
  values_area_->enable();
}

// Compares translated labels, because the list was filled with them; the strings here must stay
// identical to those in ValueKinds or the expression row would not appear.
void qmk_itag_dialog::KindActivated() {
  const std::string chosen = IsSearchMode() ? kind_->currentText() : assign_->text();
  const bool expression =
      chosen == Loc("Expresión regular más cercana") || chosen == Loc("Expresión regular más cercana a la derecha");
  regexp_row_->setHidden(!expression);
}

void qmk_itag_dialog::handle_KeyWentUp(const webui::WKeyEvent&) {
  CNFLogAv log(kModule, "qmk_itag_dialog::handle_KeyWentUp", 0);
  search_timer->stop();
  search_timer->start();
}

void qmk_itag_dialog::LogEvent(const std::string& event, const std::string& description) {
  context_.batch->EnterpriseLogEvent(context_.document, event, description, 0.0, "", "");
}

// The timer stops first so that no search starts during saving. An empty value is refused and the
// dialog stays open. A label such as the one for the nearest date is stored as its token, which
// does not depend on the user's language; text that matches no label is stored as typed.
void qmk_itag_dialog::handleOk() {
  CNFLogAv log(kModule, "qmk_itag_dialog::handleOk", 0);
  search_timer->stop();
  const int fuzzy = std::atoi(fuzzy_->currentText().c_str());
  const std::string options = qmk_itag_rules::NewTagOptions(fuzzy, alone_->isChecked(), pattern_table);
  std::string value = IsSearchMode() ? kind_->currentText() : assign_->text();
  if (value.empty()) {
    Tell(Loc("Atención"), Loc("Debe indicar el valor que se asignará al campo cuando se encuentre la etiqueta"));
    return;
  }
  const std::string token = qmk_itag_rules::TokenOfLabel(value, [this](const std::string& t) { return Loc(t); });
  if (!token.empty()) value = token;
  if (pattern) return SaveChange(value);
  SaveNew(value, options);
}

// Overwrites the loaded pattern and sends it back whole under the table and id given at opening.
// Members not assigned here go back as they were read, which is why a pattern without an id is
// rejected first.
void qmk_itag_dialog::SaveChange(const std::string& value) {
  if (!Loaded()) {
    Tell(Loc("Atención"), Loc("Error guardando configuración"));
    return reject();
  }
  pattern->flag = "1";
  pattern->value = value;
  pattern->pattern = anchor_->text();
  pattern->regexp = regexp_->text();
  pattern->fuzzy = std::atoi(fuzzy_->currentText().c_str());
  pattern->entity = entity_->currentText();
  pattern->user_value1 = user_values_[0]->text();
  pattern->user_value2 = user_values_[1]->text();
  pattern->user_value3 = user_values_[2]->text();
  qmk_app::instance()->client().patterns_man().update_varn_label_pattern(edit_table, std::atoi(edit_id.c_str()), "",
                                                                         *pattern);
  LogEvent("UserItagChanged", "/table:" + edit_table + "/pat:" + pattern->pattern + "/val:" + value + "/id:" + edit_id);
  accept();
}

void qmk_itag_dialog::SaveNew(const std::string& value, const std::string& options) {
  // At most one of type_id and key is filled, as only one scope button can be marked. With the
  // global scope both stay empty.
  const std::string type_id =
      scope_type_->hasStyleClass("btn-info") ? context_.document->get_FieldValue("shared_type_id", "") : "";
  const std::string key = scope_master_->hasStyleClass("btn-info") ? PageKey() : "";
  // A tag of an expression kind keeps the expression typed for it.
  const std::string expression = qmk_itag_rules::IsExpressionToken(value) ? regexp_->text() : "";
  const std::string label = anchor_->text();
  std::string users[3];
  for (int i = 0; i < 3; ++i) users[i] = user_values_[i]->text();
  qmk_app& app = *qmk_app::instance();
  varn_patterns_man& patterns = app.client().patterns_man();
  // The arguments go by position and many are plain strings, so a swapped pair would still
  // compile. The type id, entity and key must keep their places.
  const int result = patterns.add_pattern(-1, 0, pattern_table, label, "", value, options, "1", expression, "", type_id,
                                          "", entity_->currentText(), key, "", "", "", "", users[0], users[1], users[2],
                                          0, 0, 0, 0, 0.0, 0.0, 0);
  LogEvent("UserItagAdd", "/table:" + pattern_table + "/pat:" + label + "/val:" + value);
  // Stored before the result is examined, so the values are offered again next time even if this
  // tag was refused.
  for (int i = 0; i < 3; ++i) app.user().set_param(UserParamName(i + 1), users[i]);
  if (!key.empty()) {
    varn_masterkey_params store(app.client(), *context_.batch->GetJob());
    context_.document->set_FieldValue("sysval_MKV", store.get_key_value(key, "MKV", 0, 1), 0);
  }
  // Zero means the tag already exists and -1 an error. Both only show a message and leave the
  // dialog open so the user can correct the input; other results close it as accepted.
  if (result == 0) return Tell(Loc("Atención"), Loc("Está etiqueta ya existe"));
  if (result == -1) return Tell(Loc("Atención"), Loc("Ha ocurrido un error") + ": " + patterns.GetLastError());
  accept();
}
