/*
 * Builds the three-pane templates screen and handles its list, tree and toolbar events. Choosing a
 * template in the list loads it into current_, which feeds the schema tree; choosing a tree node
 * then fills the form. Adding or deleting an instance writes through current_ and afterwards
 * rebuilds only the affected tree node. CreateAppView has to run before the handlers, because it
 * creates the tree, the list and the form widgets that they dereference. A null current_ means
 * that no usable template is chosen, and the handlers that change one return early.
 */
#include "qmk_datatemplates.h"

#include "qmk_dlg_create_template.h"
#include "qmk_templates_widgets.h"
#include "varn_data_templates_tree.h"
#include "varn_qmk_datatemplate_tree.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>

#include <common/FileUtils.h>
#include <common/GuidString.h>
#include <core/job/qmk_datatemplate.h>
#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WText.h>
#include <webui/WToolBar.h>
#include <webui/WTreeView.h>
#include <webui/WVBoxLayout.h>

namespace {

using Roles = varn_datatemplate_roles;

constexpr const char* kProgram = "varn_qmv.exe";
constexpr int kListWidth = 210;
constexpr int kTreeWidth = 440;

qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

void Trace(const char* method) { CNFLogAv(kProgram, std::string("qmk_datatemplates::") + method); }

void Notice(const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(caption, text, webui::StandardButton::Ok);
}

bool Confirmed(const std::string& caption) { return qmk_confirmed({caption, "¿Está seguro?"}); }

// The values of a new instance's ten properties, in the order they are stored.
std::vector<std::pair<std::string, std::string>> NewInstanceProperties(const std::string& name,
                                                                       const std::string& parent,
                                                                       const std::string& value) {
  // An instance with a parent takes "parent" for both itemlevel and visibility. With an empty
  // parent there is nothing to inherit from, so it starts as "document" and "hidden".
  const bool nested = !parent.empty();
  return {{"value", value},
          {"calcvalue", ""},
          {"summatoryvalue", ""},
          {"itemlevel", nested ? "parent" : "document"},
          {"itemoverride", "operators"},
          {"userinput", "parent"},
          {"visibility", nested ? "parent" : "hidden"},
          {"visible_when", ""},
          {"mandatory", "true"},
          {"displayName", name}};
}

}  // namespace

qmk_datatemplates::qmk_datatemplates(std::string program_folder)
    : program_folder_(program_folder.empty() ? GetModuleFolder(nullptr) : std::move(program_folder)) {
  Trace("qmk_datatemplates");
}

// The tree (declared after the template) goes first, so it never refers to a deleted template;
// the views may be gone already and are not touched.
qmk_datatemplates::~qmk_datatemplates() = default;

std::unique_ptr<webui::WToolBar> qmk_datatemplates::TemplatesToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("data_templates_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  qmk_add_toolbar_button(*this, *bar, "create_template", "Crear plantilla", "qmv/icons_o/16x16/text_tree.png",
                         "Crear una nueva plantilla", &qmk_datatemplates::handle_create_template);
  qmk_add_toolbar_button(*this, *bar, "delete_template", "Borrar plantilla", "qmv/icons_o/16x16/delete.png",
                         "Borrar plantilla", &qmk_datatemplates::handle_delete_template);
  auto text = std::make_unique<webui::WText>(Loc("Plantillas permite extender el modelo de datos de Varnex"),
                                             webui::TextFormat::Plain);
  bar->addWidget(std::move(text));
  return bar;
}

std::unique_ptr<webui::WToolBar> qmk_datatemplates::InstancesToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("data_template_instances_toolbar");
  qmk_add_toolbar_button(*this, *bar, "add_instance", "Añadir instancia", "qmv/icons_o/16x16/indent_increase.png",
                         "Añade una nueva instancia para el tipo seleccionado",
                         &qmk_datatemplates::handle_template_tree_add_instance);
  qmk_add_toolbar_button(*this, *bar, "delete_instance", "Borrar instancia", "qmv/icons_o/16x16/delete.png",
                         "Borrar instancia seleccionada", &qmk_datatemplates::handle_template_tree_delete_instance);
  bar->addSeparator();
  return bar;
}

// Nests the panes as list, then instance toolbar above tree, then form, and puts the templates
// toolbar above all three. The widgets move into the layouts, while the screen keeps the list and
// tree helper objects that made them.
int qmk_datatemplates::CreateAppView(webui::WVBoxLayout* layout) {
  Trace("CreateAppView");
  auto outer = std::make_unique<webui::WVBoxLayout>();
  outer->setContentsMargins(0, 0, 0, 0);
  auto panes = std::make_unique<webui::WHBoxLayout>();
  panes->setContentsMargins(0, 0, 0, 0);

  templates_ = std::make_unique<varn_data_templates_tree>();
  auto list = templates_->CreateView();
  list->setWidth(webui::WLength(kListWidth));
  panes->addWidget(std::move(list), 0);

  auto middle = std::make_unique<webui::WVBoxLayout>();
  middle->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(InstancesToolBar(), 0);
  tree_ = std::make_unique<varn_qmk_datatemplate_tree>();
  auto tree_view = tree_->CreateView();
  tree_view->setWidth(webui::WLength(kTreeWidth));
  tree_view->selectionChanged().connect(bindSafe([this] { handle_template_tree_selection_changed(); }));
  middle->addWidget(std::move(tree_view), 1);
  panes->addLayout(std::move(middle), 0);
  panes->addWidget(CreateItemForm(), 1);
  // The indexes follow the order in which the panes were added: 0 is the list, 1 the tree column,
  // 2 the form.
  for (int index : {0, 1, 2}) panes->setResizable(index, true, webui::WLength::Auto());

  outer->addWidget(TemplatesToolBar(), 0);
  outer->addLayout(std::move(panes), 1);
  layout->addLayout(std::move(outer), 1);
  templates_->selection().connect(bindSafe([this](const std::string& id) { handle_template_selection_changed(id); }));
  tree_->set_src(nullptr);
  // Must follow CreateItemForm, which sets the widget pointers that ResetForm uses. It also fills
  // the choice lists for the first time and leaves the form disabled.
  ResetForm();
  return 1;
}

// The tree is cleared while the template still exists, because it refers to it; only then is the
// template destroyed and the tree's source set to null.
void qmk_datatemplates::DropTemplate() {
  tree_->Clear();
  current_.reset();
  tree_->set_src(nullptr);
}

// Gives null before the view is built or when nothing is selected, so callers have to test the
// result. With several selected indexes the first one counts.
webui::WStandardItem* qmk_datatemplates::SelectedNode() const {
  if (!tree_ || !tree_->view()) return nullptr;
  const std::vector<webui::WModelIndex> selected = tree_->view()->selectedIndexes();
  return selected.empty() ? nullptr : tree_->model().itemFromIndex(selected.front());
}

void qmk_datatemplates::handle_template_selection_changed(const std::string& id) {
  Trace("handle_template_selection_changed");
  if (!qmk_require_administrator(App())) return;
  DropTemplate();
  // Loaded into a local object, so current_ stays null unless both load and load_xsd succeed.
  // After a failure the other handlers therefore find no template instead of a half-loaded one.
  auto loaded = std::make_unique<qmk_datatemplate>(App().client(), program_folder_);
  if (!loaded->load(id)) {
    ResetForm();
    return;
  }
  if (!loaded->load_xsd()) {
    // The form is emptied before the message opens, so the old template's values are not left
    // behind it.
    ResetForm();
    Notice("Info", "Error loading template");
    return;
  }
  current_ = std::move(loaded);
  tree_->set_src(current_.get());
  // The form may still show a node of the previous template, whose instance must not be applied to
  // the new one.
  ResetForm();
}

void qmk_datatemplates::handle_create_template() {
  Trace("handle_create_template");
  if (!qmk_require_administrator(App())) return;
  qmk_dlg_create_template dialog(Loc("Crear nueva plantilla"), program_folder_);
  // The list is read again only when the dialog reports success; a cancelled dialog leaves the
  // list and its selection alone.
  if (dialog.ShowDialog()) templates_->Populate();
}

void qmk_datatemplates::handle_delete_template() {
  Trace("handle_delete_template");
  if (!qmk_require_administrator(App()) || !current_) return;
  if (!Confirmed("Atención")) return;
  // Checked a second time because the session can handle other events while the question is open:
  // the rights may have been withdrawn or the template dropped.
  if (!qmk_require_administrator(App()) || !current_) return;
  current_->xsd_delete_template();
  // Cleared before current_ is reset, since the tree's contents refer to that template.
  tree_->Clear();
  current_.reset();
  ResetForm();
  templates_->Populate();
}

void qmk_datatemplates::handle_template_tree_add_instance() {
  Trace("handle_template_tree_add_instance");
  if (!qmk_require_administrator(App()) || !current_) return;
  webui::WStandardItem* node = SelectedNode();
  if (!node) return;
  const std::string name = varn_qmk_datatemplate_tree::Role(node, Roles::kElement);
  const std::string label = varn_qmk_datatemplate_tree::Role(node, Roles::kLabel);
  const std::string parent = varn_qmk_datatemplate_tree::Role(node, Roles::kParent);
  const std::string type = varn_qmk_datatemplate_tree::Role(node, Roles::kType);
  // A node that carries an instance id is itself an instance; new ones are added only to the
  // schema element's node.
  if (!varn_qmk_datatemplate_tree::Role(node, Roles::kInstance).empty()) return;
  // Label "1" marks an element that may occur once. With one instance stored a second is refused;
  // with none stored, or with another label, the code goes on.
  if (current_->xsd_node_instance_count(name, type, parent) == 1 && label == "1")
    return Notice(Loc("Atención"), Loc("Elemento de instancia única"));
  if (type.empty()) return Notice(Loc("Atención"), Loc("Elemento no tiene tipo, añada instancias a los hijos"));
  // New instances go last: if the highest stored order is 2, this one gets 3.
  const int order = static_cast<int>(current_->xsd_node_max_instance(name, type, parent)) + 1;
  const int view = static_cast<int>(current_->xsd_node_view_order(name, type));
  // One new id ties the ten property records below together as a single instance.
  const std::string id = NewGuidString();
  std::string value;
  std::vector<std::string> values, labels;
  // For an enumerated simple type the first listed value becomes the initial one; for other types
  // it stays empty. The language is cut to two letters, so "es-ES" asks for "es".
  if (current_->xsd_type_simplexcomplex(type) == "simpleType" &&
      current_->xsd_simpletype_enumeration(type, App().get_UI_LANGUAGE().substr(0, 2), values, labels) >= 1)
    value = values.front();
  for (const auto& [key, property] : NewInstanceProperties(name, parent, value))
    current_->set_param(name, id, parent, key, property, type, order, view);
  // Instances hang below the selected element node, so refreshing that node is enough to show the
  // new one.
  tree_->update_item_instances(node, true, false);
}

void qmk_datatemplates::handle_template_tree_delete_instance() {
  Trace("handle_template_tree_delete_instance");
  if (!qmk_require_administrator(App()) || !current_) return;
  webui::WStandardItem* node = SelectedNode();
  const std::string instance = varn_qmk_datatemplate_tree::Role(node, Roles::kInstance);
  if (instance.empty()) return;
  if (!Confirmed("Acción")) return;
  if (!qmk_require_administrator(App()) || !current_) return;
  // The node may have gone while the question was open: it is looked up again.
  node = SelectedNode();
  // The selection may also have moved to another instance during the question. Comparing the ids
  // makes sure that only the instance the user confirmed is deleted.
  if (!node || varn_qmk_datatemplate_tree::Role(node, Roles::kInstance) != instance) return;
  current_->xsd_node_delete_instance(instance);
  // The deleted instance's own node goes away in the refresh, so it is asked of the parent and
  // node is not used afterwards.
  tree_->update_item_instances(node->parent(), true, false);
  ResetForm();
}
