/*
 * Keeps the rows in a model that exists from construction, while the view is made later on
 * request. A derived class refills the list by calling Reset, then AppendRow for each row, then
 * Show. Rows can be added, counted and moved without a view, but a selection needs one.
 */
#include "varn_single_list.h"

#include <webui/ItemValue.h>
#include <webui/WStandardItem.h>
#include <webui/WTreeView.h>

#include <algorithm>
#include <set>

varn_single_list::varn_single_list(const std::string& mime_type)
    : model(std::make_shared<varn_single_list_Model>(mime_type)) {}

varn_single_list::~varn_single_list() = default;

std::unique_ptr<webui::WTreeView> varn_single_list::CreateView() {
  auto tree = std::make_unique<webui::WTreeView>();
  tree->setWidth(webui::WLength(200));
  tree->setAlternatingRowColors(true);
  tree->setDragEnabled(false);
  tree->setSelectionMode(webui::SelectionMode::Extended);
  tree->preventBrowserContextMenu();
  // Ownership goes to the caller, and the list keeps a plain pointer that it doesn't clear, so the
  // tree must outlive later uses of the list's view.
  view = tree.get();
  return tree;
}

void varn_single_list::Reset(const std::string& header) {
  model->clear();
  model->insertColumns(0, 1);
  model->setHeaderData(0, webui::Orientation::Horizontal, header);
}

void varn_single_list::AppendRow(const std::string& text, const std::string& id, const std::string& icon) {
  auto item = std::make_unique<webui::WStandardItem>(text);
  item->setData(id, webui::ItemDataRole::User);
  item->setDragEnabled(true);
  if (!icon.empty()) item->setIcon(icon);
  model->appendRow(std::move(item));
}

void varn_single_list::Show() {
  if (!view) return;
  view->setRowHeight(26);
  view->setAlternatingRowColors(true);
  view->setModel(model);
}

// Without a view nothing counts as selected.
bool varn_single_list::HasSelection() const { return view && !view->selectedIndexes().empty(); }

int varn_single_list::RowCount() const { return model->rowCount(); }

std::vector<std::string> varn_single_list::Ids() const {
  std::vector<std::string> ids;
  for (int row = 0; row < model->rowCount(); ++row)
    ids.push_back(webui::asString(model->item(row)->data(webui::ItemDataRole::User)));
  return ids;
}

// Row numbers are gathered first into a sorted set without duplicates, then handled from the
// bottom up, because removing a row shifts those below it. With rows 1 and 3 selected, row 3 goes
// first and row 1 keeps its number; the target receives 3, then 1.
void varn_single_list::MoveTo(varn_single_list& target, bool all) {
  std::set<int> rows;
  if (all)
    for (int row = 0; row < model->rowCount(); ++row) rows.insert(row);
  else if (view)
    for (const webui::WModelIndex& index : view->selectedIndexes()) rows.insert(index.row());
  if (view) view->clearSelection();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const webui::WStandardItem* item = model->item(*row);
    // The text, id and icon are copied before the removal, since the item belongs to this model
    // and the pointer can't be used once its row is gone.
    target.AppendRow(item->text(), webui::asString(item->data(webui::ItemDataRole::User)), item->icon());
    model->removeRows(*row, 1);
  }
}
