#pragma once
// A tree model of WStandardItems, as Wt's WStandardItemModel: an invisible root item
// holds the top-level rows; header data is kept per section.

#include "Signal.h"
#include "WAbstractItemModel.h"
#include "WStandardItem.h"

#include <memory>
#include <vector>

namespace webui {

class WStandardItemModel : public WAbstractItemModel {
 public:
  explicit WStandardItemModel(int rows = 0, int columns = 0);

  WStandardItem* invisibleRootItem() const { return root_.get(); }
  WStandardItem* item(int row, int column = 0) const { return root_->child(row, column); }
  void setItem(int row, int column, std::unique_ptr<WStandardItem> item);
  void appendRow(std::unique_ptr<WStandardItem> item) { root_->appendRow(std::move(item)); }
  void appendRow(WStandardItem::Items items) { root_->appendRow(std::move(items)); }
  void insertRow(int row, std::unique_ptr<WStandardItem> item) { root_->insertRow(row, std::move(item)); }
  void insertRow(int row, WStandardItem::Items items) { root_->insertRow(row, std::move(items)); }
  void appendColumn(WStandardItem::Items items) { root_->appendColumn(std::move(items)); }
  void insertColumn(int column, WStandardItem::Items items) { root_->insertColumn(column, std::move(items)); }
  WStandardItem::Items takeRow(int row) { return root_->takeRow(row); }
  WStandardItem::Items takeColumn(int column) { return root_->takeColumn(column); }
  std::unique_ptr<WStandardItem> takeItem(int row, int column = 0) { return root_->takeChild(row, column); }
  // Removes every row, column and header.
  void clear();

  // The item at an index; the root item for an invalid index, null where no item is set.
  WStandardItem* itemFromIndex(const WModelIndex& index) const;
  WModelIndex indexFromItem(const WStandardItem* item) const;

  void setSortRole(int role) { sortRole_ = role; }
  int sortRole() const { return sortRole_; }

  int columnCount(const WModelIndex& parent = WModelIndex()) const override;
  int rowCount(const WModelIndex& parent = WModelIndex()) const override;
  WModelIndex parent(const WModelIndex& index) const override;
  WModelIndex index(int row, int column, const WModelIndex& parent = WModelIndex()) const override;
  std::any data(const WModelIndex& index, int role = ItemDataRole::Display) const override;
  bool setData(const WModelIndex& index, const std::any& value, int role = ItemDataRole::Edit) override;
  WFlags<ItemFlag> flags(const WModelIndex& index) const override;
  using WAbstractItemModel::insertColumn;
  using WAbstractItemModel::setHeaderData;
  std::any headerData(int section, Orientation orientation = Orientation::Horizontal,
                      int role = ItemDataRole::Display) const override;
  bool setHeaderData(int section, Orientation orientation, const std::any& value,
                     int role = ItemDataRole::Edit) override;
  // Inserting past the end throws WException; removing past the end removes the rows or
  // columns that exist, and a start past the end answers false.
  bool insertRows(int row, int count, const WModelIndex& parent = WModelIndex()) override;
  bool removeRows(int row, int count, const WModelIndex& parent = WModelIndex()) override;
  bool insertColumns(int column, int count, const WModelIndex& parent = WModelIndex()) override;
  bool removeColumns(int column, int count, const WModelIndex& parent = WModelIndex()) override;
  void sort(int column, SortOrder order = SortOrder::Ascending) override;

  Signal<WStandardItem*>& itemChanged() { return itemChanged_; }

 private:
  friend class WStandardItem;
  using HeaderData = std::vector<std::map<int, std::any>>;

  void followHeaderSections();
  HeaderData& headers(Orientation orientation);
  const HeaderData& headers(Orientation orientation) const;

  std::unique_ptr<WStandardItem> root_;
  HeaderData columnHeaders_;
  HeaderData rowHeaders_;
  int sortRole_ = ItemDataRole::Display;
  Signal<WStandardItem*> itemChanged_;
};

}  // namespace webui
