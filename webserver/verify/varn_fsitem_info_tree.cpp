/*
 * Fills a tree of two groups with the raw field values of a document and of one of its pages. The
 * model belongs to this object and can be filled before a view exists; the view is only attached
 * to it. A new filter refills the model from nothing, so single rows are not shown or hidden
 * afterwards.
 */
#include "varn_fsitem_info_tree.h"

#include "varn_fsinfoTree_Model.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <common/TextUtils.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <webui/WStandardItem.h>
#include <webui/WTreeView.h>

varn_fsitem_info_tree::varn_fsitem_info_tree(varn_item* item_)
    : model(std::make_shared<varn_fsinfoTree_Model>(item_)), item(item_) {}

varn_fsitem_info_tree::~varn_fsitem_info_tree() = default;

// Ownership goes to the caller while view keeps a plain pointer, so PopulateItem must not run once
// the tree is destroyed.
std::unique_ptr<webui::WTreeView> varn_fsitem_info_tree::CreateView() {
  auto tree = std::make_unique<webui::WTreeView>();
  view = tree.get();
  view->setObjectName("item_info_tree");
  return tree;
}

// Either text may match: the filter "tot" keeps a field named TOTAL and also one whose value is
// "Subtotal".
bool varn_fsitem_info_tree::PassesFilter(const std::string& filter_text, const std::string& name,
                                         const std::string& value) {
  if (filter_text.empty()) return true;
  const std::string wanted = ToLowerAscii(filter_text);
  return ToLowerAscii(name).find(wanted) != std::string::npos || ToLowerAscii(value).find(wanted) != std::string::npos;
}

void varn_fsitem_info_tree::AddItem(webui::WStandardItem* group, const std::string& name, const std::string& value) {
  if (!PassesFilter(filter, name, value)) return;
  webui::WStandardItem::Items row;
  // The kit's tree view draws the first column only, so that column also carries the value.
  row.push_back(std::make_unique<webui::WStandardItem>("qmv/icons_o/24x24/text_field.png", name + " = " + value));
  row.push_back(std::make_unique<webui::WStandardItem>(value));
  group->appendRow(std::move(row));
}

webui::WStandardItem* varn_fsitem_info_tree::AddGroup(const std::string& title, const std::string& icon,
                                                      const std::map<std::string, std::string>* values) {
  webui::WStandardItem::Items row;
  row.push_back(std::make_unique<webui::WStandardItem>(icon, qmk_loc_current(title)));
  row.push_back(std::make_unique<webui::WStandardItem>());
  // Taken before the move: the model owns the item afterwards, and the pointer stays usable until
  // the next clear.
  webui::WStandardItem* group = row.front().get();
  model->appendRow(std::move(row));
  if (values)
    for (const auto& [name, value] : *values) AddItem(group, name, value);
  return group;
}

int varn_fsitem_info_tree::PopulateItem() {
  model->clear();
  // clear drops columns and headers too, so each fill sets them again.
  model->insertColumns(0, 2);
  model->setHeaderData(0, webui::Orientation::Horizontal, qmk_loc_current("Nombre"));
  model->setHeaderData(1, webui::Orientation::Horizontal, qmk_loc_current("Valor"));
  if (view) view->setModel(model);
  // Without an item or its tree there is no document, and that group stays an empty heading.
  varn_item* document = item && item->owner_fs ? item->owner_fs->find_item_parent(item, 0) : nullptr;
  webui::WStandardItem* documents =
      AddGroup("Campos documento", "qmv/icons_o/24x24/folder3_document.png", document ? &document->fields : nullptr);
  webui::WStandardItem* pages =
      AddGroup("Campos página", "qmv/icons_o/24x24/document_text.png", item ? &item->fields : nullptr);
  // Groups are opened only under a filter, so that its matches are seen without a click.
  if (view && !filter.empty()) {
    view->expand(model->indexFromItem(documents));
    view->expand(model->indexFromItem(pages));
  }
  return 1;
}

void varn_fsitem_info_tree::SetFilter(const std::string& filter_text) {
  filter = filter_text;
  PopulateItem();
}
