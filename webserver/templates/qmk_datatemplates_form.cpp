// The item form of the data templates screen: the selected node's facts, documentation and
// enumeration, and an instance's ten properties with "Aplicar cambios".

#include "qmk_datatemplates.h"
#include "qmk_templates_widgets.h"
#include "varn_qmk_datatemplate_tree.h"

#include <webserver/dialogs/qmk_text_dialogs_hook.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/qmk_datatemplate.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTemplate.h>
#include <webui/WTextArea.h>
#include <webui/WTreeView.h>

namespace {

using Roles = varn_datatemplate_roles;
using Choices = std::vector<qmk_datatemplate_choice>;

// Each table pairs the code that is stored with the text that is shown. CodeOf goes back from text
// to code and takes the first match, so the texts within one table must stay distinct, also after
// translation.
const Choices kItemLevels = {
    {"parent", "Padre"},       {"job", "Trabajo"}, {"batch", "Lote"},    {"document_type", "Tipo documento"},
    {"document", "Documento"}, {"page", "Página"}, {"detail", "Detalle"}};
const Choices kOverrides = {
    {"disabled", "Desactivado"}, {"admins", "Administradores"}, {"editors", "Editores"}, {"operators", "Operadores"}};
const Choices kInputs = {{"parent", "Padre"},
                         {"disabled", "Desactivado"},
                         {"manual_input", "Entrada manual"},
                         {"textmode", "Captura texto en pantalla"},
                         {"zonesmode", "Zona de captura"},
                         {"xgrid1", "Tabla captura 1"},
                         {"xgrid2", "Tabla captura 2"},
                         {"xgrid3", "Tabla captura 3"},
                         {"xgrid4", "Tabla captura 4"}};
// The last entry is used by hand elsewhere: FillInstance tests the code "visible_when", and
// handle_visibility_onchanged compares the box with the text "Visible cuando". Changing either
// here means changing it there too.
const Choices kVisibilities = {{"parent", "Padre"},
                               {"hidden", "Oculto"},
                               {"visible", "Visible"},
                               {"visible_bydoctype", "Opcional por tipo de documento"},
                               {"visible_when", "Visible cuando"}};
// Bound with translation off, so the code and the shown text are the same.
const Choices kMandatory = {{"true", "true"}, {"false", "false"}};

// The texts some stored codes that are no choice are shown with.
const Choices kShownCodes = {{"enabled", "Activado"}};

qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Assembles the template text in three sections: node facts, documentation with enumeration, and
// instance properties. The variable names have to match those bound in CreateItemForm, since the
// template finds its widgets by name.
std::string FormText() {
  std::string text = qmk_form_heading("${title}") + "<div class=\"form-horizontal\">" + qmk_form_row("name") +
                     qmk_form_row("basetype") + qmk_form_row("instance") + "</div>" +
                     qmk_form_heading("Documentation") +
                     "<div class=\"form-horizontal\"><div class=\"form-group\"><div class=\"col-xs-12\">"
                     "${documentation}</div></div>" +
                     qmk_form_row("enumeration") + "</div>" + qmk_form_heading("${instance_title}") +
                     "<div class=\"form-horizontal\">";
  for (const char* variable : {"displayName", "itemlevel", "itemoverride", "defaultvalue"})
    text += qmk_form_row(variable);
  // This row passes its own field markup, so that the wizard button sits in the same input group
  // as the text box.
  text += qmk_form_row(
      "calcvalue", "<div class=\"input-group\">${calcvalue}<div class=\"input-group-btn\">${calcvalue_bt}</div></div>");
  for (const char* variable : {"summatoryvalue", "userinput", "visibility", "visibility_when", "mandatory"})
    text += qmk_form_row(variable);
  return text +
         "</div><div class=\"form-horizontal\"><div class=\"form-group\"><div class=\"col-xs-4\"></div>"
         "<div class=\"col-xs-8\">${applychanges}</div></div></div>";
}

// Creates the widget for one template variable and returns a pointer that the form owns. For
// "name" the object name becomes "dt_name" and the label goes to the variable "label_name". A null
// label or style skips that step, as for the buttons, which have no label.
template <typename W>
W* Bind(webui::WTemplate& form, const std::string& variable, const char* label, const char* style = "input-sm") {
  W* widget = form.bindNew<W>(variable);
  widget->setObjectName("dt_" + variable);
  if (style) widget->addStyleClass(style);
  if (label) form.bindString("label_" + variable, Loc(label), webui::TextFormat::Plain);
  return widget;
}

// The value of an enumeration choice: its text before " [".
std::string ValueOfChoice(const std::string& text) { return text.substr(0, text.find(" [")); }

}  // namespace

// Creates the form's widgets and stores raw pointers to them in the members. The returned
// container owns them all, so the pointers are valid only as long as it lives. The choice lists
// get their tables here but stay empty until ResetForm fills them.
std::unique_ptr<webui::WContainerWidget> qmk_datatemplates::CreateItemForm() {
  CNFLogAv log("varn_qmv.exe", "qmk_datatemplates::CreateItemForm");
  auto container = std::make_unique<webui::WContainerWidget>();
  container->setObjectName("data_template_form");
  auto* scroll = container->addNew<webui::WScrollArea>();
  scroll->setMargin(webui::WLength(5));
  scroll->setHorizontalScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOff);
  auto owned = std::make_unique<webui::WTemplate>(FormText());
  // The reference is taken before the pointer moves into the scroll area; the move changes the
  // owner, not the object, so binding can go on through it.
  webui::WTemplate& form = *owned;
  scroll->setWidget(std::move(owned));
  form.addFunction("id", &webui::WTemplate::Functions::id);
  form.bindString("title", Loc("Propiedades nodo"), webui::TextFormat::Plain);
  form.bindString("instance_title", Loc("Propiedades instancia"), webui::TextFormat::Plain);
  form.bindString("label_documentation", Loc("Documentación elemento"), webui::TextFormat::Plain);
  name_ = Bind<webui::WLineEdit>(form, "name", "Elemento:");
  basetype_ = Bind<webui::WLineEdit>(form, "basetype", "Tipo:");
  instance_ = Bind<webui::WLineEdit>(form, "instance", "Instance Guid:", nullptr);
  // handle_apply_changes reads the element, type and instance id back from these boxes, so the
  // user must not be able to edit them.
  for (webui::WLineEdit* fact : {name_, basetype_, instance_}) fact->setReadOnly(true);
  documentation_ = Bind<webui::WTextArea>(form, "documentation", nullptr);
  enumeration_ = Bind<webui::WComboBox>(form, "enumeration", "Valores del tipo:", nullptr);
  displayName_ = Bind<webui::WLineEdit>(form, "displayName", "Nombre para visualizar:");
  BindList(itemlevel_, Bind<webui::WComboBox>(form, "itemlevel", "Nivel elemento:", nullptr), &kItemLevels);
  BindList(itemoverride_, Bind<webui::WComboBox>(form, "itemoverride", "Sobreescribir configuración:", nullptr),
           &kOverrides);
  defaultvalue_ = Bind<webui::WLineEdit>(form, "defaultvalue", "Valor:", nullptr);
  calcvalue_ = Bind<webui::WLineEdit>(form, "calcvalue", "Valor calculado:", nullptr);
  calcvalue_->setToolTip(Loc("Los campos calculados son actualizados cuando cambia cualquier valor del documento"));
  calcvalue_bt_ = Bind<webui::WPushButton>(form, "calcvalue_bt", nullptr, nullptr);
  calcvalue_bt_->setText("...");
  calcvalue_bt_->setToolTip(Loc("Asistente de variables"));
  summatoryvalue_ = Bind<webui::WLineEdit>(form, "summatoryvalue", "Variable sumatorio:", nullptr);
  summatoryvalue_->setToolTip(Loc("Suma el valor del elemento a la variable con el nombre indicado"));
  BindList(userinput_, Bind<webui::WComboBox>(form, "userinput", "Tipo entrada:", nullptr), &kInputs);
  BindList(visibility_, Bind<webui::WComboBox>(form, "visibility", "Visibilidad:", nullptr), &kVisibilities);
  visibility_when_ = Bind<webui::WLineEdit>(form, "visibility_when", "Visible cuando:", nullptr);
  BindList(mandatory_, Bind<webui::WComboBox>(form, "mandatory", "Obligatorio:", nullptr), &kMandatory, false);
  applychanges_ = Bind<webui::WPushButton>(form, "applychanges", nullptr, nullptr);
  applychanges_->setText(Loc("Aplicar cambios"));
  applychanges_->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  // Connected once, when the form is built. The handlers remain attached while nothing is
  // selected, so they rely on their own checks and on the disabled state of the widgets.
  enumeration_->changed().connect(bindSafe([this] { handle_enumeration_changed(); }));
  visibility_.box->changed().connect(bindSafe([this] { handle_visibility_onchanged(); }));
  calcvalue_bt_->clicked().connect(bindSafe([this] { handle_calcvalue_wizard(); }));
  applychanges_->clicked().connect(bindSafe([this] { handle_apply_changes(); }));
  return container;
}

// Keeps pointers only. The tables passed in are namespace constants of this file, so they outlive
// every screen; a temporary vector here would leave a dangling pointer.
void qmk_datatemplates::BindList(ChoiceList& list, webui::WComboBox* box,
                                 const std::vector<qmk_datatemplate_choice>* choices, bool translated) {
  list.box = box;
  list.choices = choices;
  list.translated = translated;
}

// Filling, selecting and reading back all go through this one function, so a shown text can be
// matched again by plain comparison.
std::string qmk_datatemplates::ChoiceText(const ChoiceList& list, const qmk_datatemplate_choice& choice) const {
  return list.translated ? Loc(choice.text) : choice.text;
}

// Puts the list back to its table's choices. Dropping the extra code matters because one left by
// the previous instance would otherwise be offered for the next. The box stays disabled until
// FillInstance has shown an instance.
void qmk_datatemplates::ResetChoices(ChoiceList& list) {
  list.box->clear();
  for (const qmk_datatemplate_choice& choice : *list.choices) list.box->addItem(ChoiceText(list, choice));
  list.extra_code.clear();
  list.extra_text.clear();
  list.box->disable();
}

// Selects the choice for a stored code. It expects a list that ResetChoices has just prepared,
// because an unknown code adds an entry and there is room to remember only one.
void qmk_datatemplates::ShowCode(ChoiceList& list, const std::string& code) {
  for (const qmk_datatemplate_choice& choice : *list.choices)
    if (code == choice.code) return list.box->setValueText(ChoiceText(list, choice));
  // A code the list does not know is offered as one more choice, so that it is kept.
  list.extra_code = code;
  // The raw code serves as the text unless kShownCodes has a better one: "enabled" is shown as
  // "Activado", while an unlisted code such as "custom" is shown as "custom".
  list.extra_text = code;
  for (const qmk_datatemplate_choice& shown : kShownCodes)
    if (code == shown.code) list.extra_text = Loc(shown.text);
  list.box->addItem(list.extra_text);
  list.box->setValueText(list.extra_text);
}

// The reverse of ShowCode. "Lote" (in its translated form) gives "batch", and a remembered extra
// such as "Activado" gives back "enabled", so applying an untouched form does not change the code.
std::string qmk_datatemplates::CodeOf(const ChoiceList& list) const {
  const std::string text = list.box->currentText();
  for (const qmk_datatemplate_choice& choice : *list.choices)
    if (text == ChoiceText(list, choice)) return choice.code;
  if (!list.extra_text.empty() && text == list.extra_text) return list.extra_code;
  // Reached when the text matches neither a choice nor the extra one, for example when nothing is
  // selected; the text itself is then returned.
  return text;
}

// Brings the form to its state without a node: empty texts, full choice lists, nothing to apply.
// The node facts are always read-only, so they are only emptied.
void qmk_datatemplates::ResetForm() {
  for (webui::WLineEdit* edit : {name_, basetype_, instance_}) edit->setText("");
  documentation_->setText("");
  enumeration_->clear();
  for (webui::WLineEdit* edit : {defaultvalue_, calcvalue_, summatoryvalue_}) {
    edit->setText("");
    // The read-only state of defaultvalue_ doubles as the sign that no instance is shown;
    // handle_enumeration_changed and handle_apply_changes both test it.
    edit->setReadOnly(true);
  }
  applychanges_->disable();
  displayName_->setText("");
  displayName_->disable();
  for (ChoiceList* list : {&itemlevel_, &itemoverride_, &userinput_, &visibility_, &mandatory_}) ResetChoices(*list);
  visibility_when_->setText("");
  visibility_when_->disable();
}

void qmk_datatemplates::handle_template_tree_selection_changed() {
  CNFLogAv log("varn_qmv.exe", "qmk_datatemplates::handle_template_tree_selection_changed");
  if (!qmk_require_administrator(App())) return;
  // The reset has to come first, because FillForm only adds: without it the enumeration would grow
  // with each selection, and an element node would keep the previous instance's values.
  ResetForm();
  FillForm();
}

// Reads one property of an instance, passing the default on to get_param. The element and type it
// also delivers are ignored here. current_ must not be null; FillForm checks that before any call
// gets here.
std::string qmk_datatemplates::Param(const std::string& key, const std::string& instance,
                                     const std::string& default_value) {
  std::string element, type, value;
  current_->get_param(key, instance, element, type, value, default_value, 0);
  return value;
}

// Shows the facts of every selected node, but fills and enables the property part only for a node
// that carries an instance id. With no template or no selection the form stays as ResetForm left
// it.
void qmk_datatemplates::FillForm() {
  const webui::WStandardItem* node = SelectedNode();
  if (!current_ || !node) return;
  const std::string name = varn_qmk_datatemplate_tree::Role(node, Roles::kElement);
  const std::string type = varn_qmk_datatemplate_tree::Role(node, Roles::kType);
  name_->setText(name);
  basetype_->setText(type);
  documentation_->setText(current_->xsd_element_documentation(name, type));
  std::vector<std::string> values, labels;
  // Only simple types with listed values fill this box. A value "A" labelled "Alta" appears as "A
  // [Alta]", and one without a label as "A"; ValueOfChoice cuts the label off again.
  if (current_->xsd_type_simplexcomplex(type) == "simpleType" &&
      current_->xsd_simpletype_enumeration(type, App().get_UI_LANGUAGE().substr(0, 2), values, labels) > 0)
    for (std::size_t i = 0; i < values.size(); ++i)
      enumeration_->addItem(labels[i].empty() ? values[i] : values[i] + " [" + labels[i] + "]");
  const std::string instance = varn_qmk_datatemplate_tree::Role(node, Roles::kInstance);
  if (!instance.empty()) FillInstance(instance);
}

// Loads the stored properties first and enables the boxes afterwards. Expects freshly reset choice
// lists, as ShowCode may add an entry to each.
void qmk_datatemplates::FillInstance(const std::string& instance) {
  instance_->setText(instance);
  defaultvalue_->setText(Param("value", instance, ""));
  calcvalue_->setText(Param("calcvalue", instance, ""));
  summatoryvalue_->setText(Param("summatoryvalue", instance, ""));
  for (webui::WLineEdit* edit : {defaultvalue_, calcvalue_, summatoryvalue_}) edit->setReadOnly(false);
  // The defaults for missing properties differ from what a new instance is given: itemlevel falls
  // back to "job" here but is created as "parent" or "document". Whatever is shown is what
  // applying the form stores.
  ShowCode(itemlevel_, Param("itemlevel", instance, "job"));
  ShowCode(itemoverride_, Param("itemoverride", instance, "disabled"));
  ShowCode(userinput_, Param("userinput", instance, "disabled"));
  const std::string visibility = Param("visibility", instance, "visible");
  ShowCode(visibility_, visibility);
  // The condition is loaded and editable only for this visibility; for the others its box stays
  // empty and disabled.
  if (visibility == "visible_when") {
    visibility_when_->setText(Param("visible_when", instance, ""));
    visibility_when_->enable();
  }
  displayName_->setText(Param("displayName", instance, ""));
  ShowCode(mandatory_, Param("mandatory", instance, "false"));
  for (ChoiceList* list : {&itemlevel_, &itemoverride_, &userinput_, &visibility_, &mandatory_}) list->box->enable();
  displayName_->enable();
  // Enabled last, once each property has been loaded, since applying writes all ten at once.
  applychanges_->enable();
}

// Copies the chosen enumeration value into the value box without its label, so "A [Alta]" becomes
// "A". The list is also filled for plain element nodes, where the box is read-only and choosing a
// value changes nothing.
void qmk_datatemplates::handle_enumeration_changed() {
  if (!qmk_require_administrator(App())) return;
  if (!defaultvalue_->isReadOnly()) defaultvalue_->setText(ValueOfChoice(enumeration_->currentText()));
}

void qmk_datatemplates::handle_visibility_onchanged() {
  if (!qmk_require_administrator(App())) return;
  // Compares shown texts, not codes, so both sides must go through the same translation. Changing
  // to another visibility disables the condition but leaves its text in place.
  visibility_when_->setDisabled(visibility_.box->currentText() != Loc("Visible cuando"));
}

void qmk_datatemplates::handle_calcvalue_wizard() {
  if (!qmk_require_administrator(App())) return;
  qmk_show_variables_dialog(Loc("calcvalue"));
}

// Writes the form back to the instance shown in it. The target comes from the instance_ box rather
// than from the tree's selection, so values and id belong together.
void qmk_datatemplates::handle_apply_changes() {
  CNFLogAv log("varn_qmv.exe", "qmk_datatemplates::handle_apply_changes");
  qmk_app& app = App();
  if (!qmk_require_administrator(app) || !current_) return;
  const std::string instance = instance_->text();
  // Without a shown instance there is no id to write to; this holds for plain element nodes and
  // for a reset form.
  if (defaultvalue_->isReadOnly() || instance.empty()) return;
  std::string parent, order;
  // The form does not show the parent and order, so they are looked up by instance id and passed
  // back with each property.
  current_->get_xsd_item_parent_instance_order(instance, parent, order);
  // An empty order counts as 0, "3" gives 3, and text that does not begin with a number also gives
  // 0 through atoi.
  const int order_number = order.empty() ? 0 : std::atoi(order.c_str());
  const std::string name = name_->text();
  const std::string type = basetype_->text();
  // The same ten keys that a new instance is created with. Two boxes are named differently from
  // their key: defaultvalue_ is stored as "value" and visibility_when_ as "visible_when".
  const std::vector<std::pair<const char*, std::string>> properties = {{"value", defaultvalue_->text()},
                                                                       {"calcvalue", calcvalue_->text()},
                                                                       {"summatoryvalue", summatoryvalue_->text()},
                                                                       {"itemlevel", CodeOf(itemlevel_)},
                                                                       {"itemoverride", CodeOf(itemoverride_)},
                                                                       {"userinput", CodeOf(userinput_)},
                                                                       {"visibility", CodeOf(visibility_)},
                                                                       {"visible_when", visibility_when_->text()},
                                                                       {"mandatory", CodeOf(mandatory_)},
                                                                       {"displayName", displayName_->text()}};
  // The properties are stored one by one, each with the same instance, parent, type and order. The
  // view order is passed as -1 here, whereas adding an instance passes the one computed from the
  // schema.
  for (const auto& [key, value] : properties)
    current_->set_param(name, instance, parent, key, value, type, order_number, -1);
  // Logged after all the writes, once per click. The message names only the value property, even
  // if other properties changed.
  qmv_user::log_user_activity(app.client(), app.user().id(), "xsd_template_changed",
                              "value set to " + defaultvalue_->text(), 1, current_->id, "xsd_template", 0);
}
