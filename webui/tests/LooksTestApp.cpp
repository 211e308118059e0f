#include "LooksTestApp.h"
#include "TestNamed.h"

#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WLabel.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WSplitButton.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WTreeView.h>

#include <algorithm>

namespace webui {
namespace {

const char* const kTones[] = {"primary", "secondary", "success", "info", "warning", "danger", "dark"};

// A grey square, the colour of the grey icons, drawn for a light ground.
const char* const kGreyIcon =
    "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='16' height='16'%3E"
    "%3Crect x='2' y='2' width='12' height='12' fill='%236c757d'/%3E%3C/svg%3E";

WContainerWidget* row(WContainerWidget* root, const std::string& name) {
  auto* box = named(root->addNew<WContainerWidget>(), name);
  box->setAttributeValue("style", "display:flex;flex-wrap:wrap;gap:4px;margin:4px");
  return box;
}

// A button given `classes` when made and `added` later, as the screens mark a state.
WPushButton* button(WContainerWidget* box, const std::string& name, const std::string& classes,
                    const std::string& added) {
  auto* made = named(box->addNew<WPushButton>(name), name);
  made->setStyleClass(classes);
  if (!added.empty()) made->addStyleClass(added);
  return made;
}

}  // namespace

std::unique_ptr<WApplication> LooksTestApp::create(const WEnvironment& environment) {
  return std::make_unique<LooksTestApp>(environment);
}

LooksTestApp::LooksTestApp(const WEnvironment& environment) : WApplication(environment) {
  setTitle("webui looks");
  buildButtons();
  buildToggles();
  buildSelections();
  buildDialogs();
  buildFaults();
}

LooksTestApp::~LooksTestApp() = default;

// Each state colour beside the light look, Bootstrap 3's default one and the kit's own; and
// the grey icon on the kit's, the light and a state button.
void LooksTestApp::buildButtons() {
  for (const auto& [base, classes] : {std::pair{"light", "btn-light btn-sm"}, {"default", "btn-default"}, {"kit", ""}}) {
    auto* box = row(root(), std::string(base) + "-buttons");
    button(box, base, classes, "");
    for (const char* tone : kTones) button(box, std::string(base) + "-" + tone, classes, std::string("btn-") + tone);
  }
  auto* icons = row(root(), "icon-buttons");
  for (const auto& [name, classes] :
       {std::pair{"icon-kit", ""}, {"icon-light", "btn-light btn-sm"}, {"icon-success", "btn-light btn-sm btn-success"},
        {"icon-primary", "btn-primary"}, {"icon-warning", "btn-light btn-sm btn-warning"}}) {
    button(icons, name, classes, "")->setIcon(WLink(kGreyIcon));
  }
}

// A checkable button, a light one that a screen presses by "active" (as the workspace's
// panel toggles), a menu button and a split button in a state colour.
void LooksTestApp::buildToggles() {
  auto* box = row(root(), "toggles");
  named(box->addNew<WPushButton>("Tab"), "toggle")->setCheckable(true);
  auto* pressed = button(box, "light-toggle", "btn-light btn-sm", "");
  pressed->setAttributeValue("aria-pressed", "false");
  pressed->clicked().connect([pressed] {
    const bool on = !pressed->hasStyleClass("active");
    pressed->toggleStyleClass("active", on);
    pressed->setAttributeValue("aria-pressed", on ? "true" : "false");
  });
  auto* menuButton = button(box, "menu-button", "btn-light btn-sm", "btn-warning");
  auto menu = std::make_unique<WPopupMenu>();
  menu->addItem("Uno");
  menuButton->setMenu(std::move(menu));
  auto* split = named(box->addNew<WSplitButton>("Dividido"), "split");
  for (WPushButton* part : {split->actionButton(), split->dropDownButton()}) part->addStyleClass("btn-light btn-info");
  auto splitMenu = std::make_unique<WPopupMenu>();
  splitMenu->addItem("Dos");
  split->setMenu(std::move(splitMenu));
}

// A table view of 200 rows with every second row shaded and row 1 selected, a tree view
// with a selected item (its items with the grey icon) and a table whose row 2 a screen marks selected.
void LooksTestApp::buildSelections() {
  auto model = std::make_shared<WStandardItemModel>(0, 3);
  for (int c = 0; c < 3; ++c) model->setHeaderData(c, Orientation::Horizontal, "Columna " + std::to_string(c));
  for (int r = 0; r < 200; ++r) {
    WStandardItem::Items items;
    for (int c = 0; c < 3; ++c)
      items.push_back(std::make_unique<WStandardItem>("fila " + std::to_string(r) + "." + std::to_string(c)));
    model->appendRow(std::move(items));
  }
  auto* view = named(root()->addNew<WTableView>(), "rows");
  view->setHeight(200);
  view->setWidth(400);
  view->setModel(model);
  view->setAlternatingRowColors(true);
  view->setSelectionMode(SelectionMode::Single);
  view->select(model->index(1, 0));
  buildKeyWalk(view);

  auto tree = std::make_shared<WStandardItemModel>();
  auto folder = std::make_unique<WStandardItem>("Trabajos");
  for (const char* name : {"Facturas", "Albaranes", "Pedidos"}) {
    auto item = std::make_unique<WStandardItem>(name);
    item->setIcon(kGreyIcon);
    folder->appendRow(std::move(item));
  }
  tree->appendRow(std::move(folder));
  auto* treeView = named(root()->addNew<WTreeView>(), "tree");
  treeView->setModel(tree);
  treeView->setAlternatingRowColors(true);
  treeView->expandToDepth(1);
  treeView->select(tree->index(1, 0, tree->index(0, 0)));

  auto* table = named(root()->addNew<WTable>(), "table");
  table->setStyleClass("table table-condensed");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c)
      table->elementAt(r, c)->addNew<WText>("celda " + std::to_string(r) + "." + std::to_string(c));
  table->rowAt(2)->addStyleClass("table-active");
}

// The arrow keys walk the table view's selection, as the workspace walks its documents; the
// row walked to is scrolled into sight.
void LooksTestApp::buildKeyWalk(WTableView* view) {
  auto* current = named(root()->addNew<WText>("current 1", TextFormat::Plain), "current-row");
  globalKeyWentDown().connect([view, current](const WKeyEvent& event) {
    if (event.key() != Key::Down && event.key() != Key::Up) return;
    const auto selected = view->selectedIndexes();
    const int from = selected.empty() ? 0 : selected.front().row();
    const int to = std::clamp(from + (event.key() == Key::Down ? 1 : -1), 0, view->model()->rowCount() - 1);
    const WModelIndex index = view->model()->index(to, 0);
    view->select(index);
    view->scrollTo(index);
    current->setText("current " + std::to_string(to));
  });
}

// A dialog taller than the window (80 lines), set wider than it, with a table wider than it
// and a footer; and a small one to move by its title, whose "Redibujar" draws the whole
// dialog again.
void LooksTestApp::buildDialogs() {
  tall_ = std::make_unique<WDialog>("Registro del lote");
  named(tall_.get(), "tall-dialog");
  tall_->setWidth(WLength(2400));  // wider than any window it is shown in
  auto* wide = named(tall_->contents()->addNew<WTable>(), "wide-table");
  wide->setStyleClass("table table-condensed");
  for (int c = 0; c < 30; ++c) wide->elementAt(0, c)->addNew<WText>("Columna ancha número " + std::to_string(c));
  for (int line = 0; line < 80; ++line)
    tall_->contents()->addNew<WText>("línea " + std::to_string(line), TextFormat::Plain)->setInline(false);
  named(tall_->footer()->addNew<WPushButton>("Aceptar"), "tall-ok")->clicked().connect([this] { tall_->accept(); });
  named(root()->addNew<WPushButton>("diálogo alto"), "open-tall")->clicked().connect([this] { tall_->show(); });

  small_ = std::make_unique<WDialog>("Mover");
  named(small_.get(), "small-dialog");
  small_->contents()->addNew<WText>("Arrastre el título", TextFormat::Plain);
  named(small_->footer()->addNew<WPushButton>("Redibujar"), "small-redraw")
      ->clicked()
      .connect([this, count = 0]() mutable { small_->setToolTip("dibujado " + std::to_string(++count)); });
  named(small_->footer()->addNew<WPushButton>("Cerrar"), "small-close")->clicked().connect([this] {
    small_->accept();
  });
  named(root()->addNew<WPushButton>("diálogo pequeño"), "open-small")->clicked().connect([this] { small_->show(); });
}

// What the checks must find: a label cut by its narrow box, and a label elided on purpose
// with its whole text in its tool tip (not a fault); a button whose state colour a style
// covers with the light one.
void LooksTestApp::buildFaults() {
  auto* faults = row(root(), "faults");
  auto* narrow = named(faults->addNew<WContainerWidget>(), "cut-box");
  narrow->setAttributeValue("style", "width:60px;overflow:hidden;white-space:nowrap");
  narrow->addNew<WLabel>("Etiqueta cortada por su caja");
  auto* elided = named(faults->addNew<WLabel>("Etiqueta abreviada a propósito"), "elided-label");
  elided->setToolTip("Etiqueta abreviada a propósito");
  elided->setAttributeValue("style",
                            "display:inline-block;width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis");
  button(faults, "covered-state", "btn-light btn-sm", "btn-success")
      ->setAttributeValue("style", "--bs-btn-bg:#f8f9fa");
}

}  // namespace webui
