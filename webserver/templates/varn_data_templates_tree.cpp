/*
 * Fills a one-column list from the qmv_data_templates table and turns the selection of a row into
 * a signal that carries the template's id. CreateView has to run before Populate is called from
 * elsewhere, because Populate sets up the widget through view_, which is null until then. The id
 * travels with the row: AddItem stores it under the User role and handle_selection_changed reads
 * it back from there.
 */
#include "varn_data_templates_tree.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <webui/WStandardItem.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTreeView.h>

#include <stdexcept>

namespace {

constexpr int kRowHeight = 26;

void Trace(const char* method) { CNFLogAv("varn_qmv.exe", std::string("varn_data_templates_tree::") + method); }

// Drops every brace wherever it stands, so "{12AB-34}" becomes "12AB-34".
std::string WithoutBraces(std::string id) {
  std::erase(id, '{');
  std::erase(id, '}');
  return id;
}

}  // namespace

varn_data_templates_tree::varn_data_templates_tree() : model_(std::make_shared<webui::WStandardItemModel>()) {
  Trace("varn_data_templates_tree");
}

varn_data_templates_tree::~varn_data_templates_tree() = default;

std::unique_ptr<webui::WTreeView> varn_data_templates_tree::CreateView() {
  Trace("CreateView");
  auto view = std::make_unique<webui::WTreeView>();
  view->setObjectName("data_templates_list");
  // The list keeps the screen's 210 pixels: a name too long for them elides, whole in the
  // tool tip above the template's id.
  view->addStyleClass("qmv-narrow-tree");
  view->setSelectionMode(webui::SelectionMode::Single);
  // view_ must be set before Populate uses it. It does not own the widget: the caller gets the
  // ownership, so the pointer is good only while that widget lives.
  view_ = view.get();
  Populate();
  view->selectionChanged().connect(bindSafe([this] { handle_selection_changed(); }));
  return view;
}

bool varn_data_templates_tree::Populate() {
  Trace("Populate");
  qmk_app* app = qmk_app::instance();
  if (!app) return true;
  const qmk_progress_scope progress(*app, "Progress", "Loading...");
  // Clearing also removes the column, so the column and its header are made again on every refill.
  model_->clear();
  model_->insertColumns(0, 1);
  model_->setHeaderData(0, webui::Orientation::Horizontal, qmk_loc(*app, "Nombre"), webui::ItemDataRole::Display);
  view_->setRowHeight(kRowHeight);
  view_->setModel(model_);
  try {
    qmk_recordset rows(app->client());
    if (!rows.do_select("SELECT * FROM qmv_data_templates ORDER BY name")) throw std::runtime_error(rows.last_error());
    for (; !rows.is_eof(); rows.move_next())
      AddItem(WithoutBraces(rows.get_val_string("id")), rows.get_val_string("name"));
  } catch (const std::exception& error) {
    // A failed query is reported and not passed on; rows added before the failure stay in the
    // list.
    app->ReportDbError("varn_data_templates_tree::Populate", "qmv_data_templates", error.what());
  }
  return true;
}

void varn_data_templates_tree::AddItem(const std::string& id, const std::string& name) {
  auto item = std::make_unique<webui::WStandardItem>("qmv/icons_o/24x24/text_tree.png", name);
  // The name comes first in the tool tip: the narrow list may show it elided.
  item->setToolTip(name + "\n" + id);
  item->setData(id, webui::ItemDataRole::User);
  model_->appendRow(std::move(item));
}

void varn_data_templates_tree::handle_selection_changed() {
  Trace("handle_selection_changed");
  const std::vector<webui::WModelIndex> selected = view_->selectedIndexes();
  // An emptied selection emits nothing, so listeners keep the last id they received.
  if (selected.empty()) return;
  webui::WStandardItem* item = model_->itemFromIndex(selected.front());
  if (!item || item->parent() != model_->invisibleRootItem()) return;
  const std::any data = item->data(webui::ItemDataRole::User);
  // The pointer form of any_cast gives null instead of throwing when the data is no string; the
  // signal then carries "".
  const std::string* id = std::any_cast<std::string>(&data);
  selection_.emit(id ? *id : "");
}
